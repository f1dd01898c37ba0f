// Texts as the three standard PDF fonts can show them: only printable ASCII reaches a page.

const COMBINING_MARKS = /[\u0300-\u036f]/g;
const DASHES = /[\u2010-\u2015]/g;
const SINGLE_QUOTES = /[\u2018\u2019]/g;
const DOUBLE_QUOTES = /[\u201c\u201d]/g;
// Per UTF-16 code unit, so a character outside the basic plane becomes two question marks.
const NOT_PRINTABLE_ASCII = /[^\u0020-\u007e]/g;

/** The text reduced to printable ASCII: base letters, plain dashes and quotes, else "?". */
export const asciiText = (text: string): string =>
  text
    .normalize("NFKD")
    .replace(COMBINING_MARKS, "")
    .replace(DASHES, "-")
    .replace(SINGLE_QUOTES, "'")
    .replace(DOUBLE_QUOTES, '"')
    .replace(NOT_PRINTABLE_ASCII, "?");

/** The text as it may stand inside a PDF string literal with the standard fonts. */
export const pdfSafeText = (text: string): string =>
  asciiText(text).replace(/[\\()]/g, (character) => `\\${character}`);
