// The organisation name as the branding can draw it with the standard bold font.
import { asciiText } from "./pdfText";

export const BRAND_NAME_FALLBACK = "KORAVENT";

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

/**
 * Characters the font encodes stay as they are, so "Église Saint-Jean" keeps its look; any
 * other is reduced to ASCII. A name left without a letter or digit (a name in a script the
 * font lacks) gives the wordmark instead of a row of question marks.
 */
export function drawableBrandName(name: string, encodable: ReadonlySet<number>): string {
  const drawable = Array.from(name, (character) =>
    encodable.has(character.codePointAt(0) ?? 0) ? character : asciiText(character),
  ).join("");
  return LETTER_OR_DIGIT.test(drawable) ? drawable : BRAND_NAME_FALLBACK;
}
