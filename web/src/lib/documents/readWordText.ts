// The raw text of a Word document (.docx), paragraphs as lines, with the converter's messages
// (texts as mammoth words them). mammoth is loaded on demand.
import { unpackOfficeParts, type OfficeRead } from "./officeArchive";
import { isXmlPart } from "./readSheetCells";

export interface WordText {
  text: string;
  messages: string[];
}

// A document whose XML unpacks beyond the bound, or whose archive the check cannot read, is
// refused before the converter reads any of it; the converter gets only a stored copy of the
// checked parts (raw text needs no pictures), never the file's own bytes.
export async function readWordText(bytes: ArrayBuffer): Promise<OfficeRead<WordText>> {
  const unpacked = await unpackOfficeParts(new Uint8Array(bytes), isXmlPart);
  if (unpacked.kind !== "unpacked") return { kind: unpacked.kind };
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
