// The raw text of a Word document (.docx), paragraphs as lines, with the converter's messages
// (texts as mammoth words them). mammoth is loaded on demand.
import { refused, type DocumentRead } from "./documentRefusal";
import { unpackOfficeParts } from "./officeArchive";
import { isXmlPart } from "./readSheetCells";
import { WordTextCut } from "./wordTextCut";

export interface WordText {
  text: string;
  messages: string[];
}

// The most XML of one document handed to the converter, which holds about 40 times as much in
// memory while it reads. Every part but the text is small (styles, numbering, notes: well under
// a megabyte together), and the text is cut once it passes the imports' 500,000 characters: a
// document of plain paragraphs gets there within 1.4 MB of XML, one whose every few words
// carry their own font, size and colour within 7.2 MB (both written by LibreOffice). Past this
// bound a document is read as far as the bound, which still holds tens of thousands of
// characters of even the densest formatting.
export const WORD_XML_LIMIT = 12 * 1024 * 1024;
// Below this much room left, a part is not worth cutting: its document is refused instead.
const SMALLEST_CUT = 1024 * 1024;

// A document whose archive is no real document's, or that the check cannot read, is refused
// before the converter reads any of it; the converter gets only a stored copy of the checked
// parts (raw text needs no pictures), never the file's own bytes.
export async function readWordText(bytes: ArrayBuffer): Promise<DocumentRead<WordText>> {
  const unpacked = await unpackOfficeParts(new Uint8Array(bytes), {
    kind: "word",
    wanted: isXmlPart,
    limit: WORD_XML_LIMIT,
    cut: (_, budget) => (budget >= SMALLEST_CUT ? new WordTextCut(budget) : null),
  });
  if (unpacked.kind !== "unpacked") return refused(unpacked.cause);
  const [{ default: mammoth }, { zipSync }] = await Promise.all([
    import("mammoth"),
    import("fflate"),
  ]);
  const stored = zipSync(unpacked.parts, { level: 0 }).buffer as ArrayBuffer;
  // The browser build reads `arrayBuffer`, the Node build (tests) reads `buffer`.
  const input = { arrayBuffer: stored, buffer: stored };
  const { value, messages } = await mammoth.extractRawText(input);
  return {
    kind: "read",
    value: {
      text: value,
      messages: messages.map((message) => message.message),
    },
  };
}
