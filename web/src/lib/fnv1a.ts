// 32-bit FNV-1a over the UTF-16 code units of a text: a short, stable name for a value, not a
// secret. Math.imul keeps the multiplication within 32 bits, as the hash requires.
const OFFSET_BASIS = 2166136261;
const PRIME = 16777619;

export function fnv1a32(text: string): number {
  let hash = OFFSET_BASIS;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, PRIME);
  }
  return hash >>> 0;
}
