// Ids of stored records: a kind prefix, the creation time in base 36 and six random base-36
// characters ("prg-m1x2y3z4-a0b1c2"). Built one character at a time so the random part always
// has all six characters, whatever the random source gives.
const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";

export type RecordPrefix = "prg" | "itm" | "tpl" | "tit" | "ls" | "lsi" | "output" | "dv";

export function newRecordId(
  prefix: RecordPrefix,
  now: number = Date.now(),
  random: () => number = Math.random,
): string {
  let suffix = "";
  for (let n = 0; n < 6; n += 1) suffix += BASE36[Math.floor(random() * 36) % 36];
  return `${prefix}-${now.toString(36)}-${suffix}`;
}
