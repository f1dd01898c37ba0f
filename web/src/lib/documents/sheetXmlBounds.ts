// Bounds on the pieces of a workbook's XML before the workbook reader parses it. The reader
// feeds its parser in chunks and parses a piece that spans chunks again with every chunk, so
// one long piece costs time by the square of its length (a 40 MB cell never finished, and
// overflowed the stack). Real files have short pieces: Excel keeps at most 32,767 characters
// in a cell and the imports keep at most 500 of them, and a tag holds a name and a few
// attributes.

// Cell text beyond Excel's own limit is left out; the imports cut far shorter anyway.
export const SHEET_TEXT_LIMIT = 32_767;
// A tag longer than this comes from no spreadsheet program.
export const SHEET_TAG_LIMIT = 65_536;

// The first SHEET_TEXT_LIMIT characters of a text, without a character reference cut in half.
function cutText(text: string): string {
  const cut = text.slice(0, SHEET_TEXT_LIMIT);
  const reference = cut.lastIndexOf("&");
  return reference >= 0 && !cut.includes(";", reference) ? cut.slice(0, reference) : cut;
}

// The XML with every long text cut, or null when a tag is longer than any real file's. One
// pass from piece to piece, so no shape of input costs more than its length.
export function boundedSheetXml(xml: string): string | null {
  const pieces: string[] = [];
  let cutAny = false;
  for (let at = 0; at < xml.length;) {
    const tagStart = xml.indexOf("<", at);
    const textEnd = tagStart < 0 ? xml.length : tagStart;
    const text = xml.slice(at, textEnd);
    cutAny ||= text.length > SHEET_TEXT_LIMIT;
    pieces.push(text.length > SHEET_TEXT_LIMIT ? cutText(text) : text);
    if (tagStart < 0) break;
    const tagEnd = xml.indexOf(">", tagStart);
    const next = tagEnd < 0 ? xml.length : tagEnd + 1;
    if (next - tagStart > SHEET_TAG_LIMIT) return null;
    pieces.push(xml.slice(tagStart, next));
    at = next;
  }
  return cutAny ? pieces.join("") : xml;
}
