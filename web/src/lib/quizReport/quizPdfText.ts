// The quiz PDF's own rule, plainer than the service report's: no decomposition of letters.
// The PDF reports draw with the standard fonts, which hold printable ASCII only. Locale
// formatting puts narrow and no-break spaces into times and numbers ("10:15 AM", "1 200"),
// so every space separator becomes a plain space before the rest turns into "?".
const SPACE_SEPARATORS = /[\u00A0\u2000-\u200A\u202F\u205F\u3000]/g;
const DASHES = /[\u2013\u2014]/g;
const NOT_PRINTABLE_ASCII = /[^\x20-\x7E]/gu;

export const quizPdfText = (text: string): string =>
  text
    .replace(SPACE_SEPARATORS, " ")
    .replace(DASHES, "-")
    .replace(/\u2019/g, "'")
    .replace(NOT_PRINTABLE_ASCII, "?");
