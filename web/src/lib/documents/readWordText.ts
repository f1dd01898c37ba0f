// The raw text of a Word document (.docx), paragraphs as lines, with the converter's messages
// (texts as mammoth words them). mammoth is loaded on demand.
import { unpackOfficeParts, type OfficeRead } from "./officeArchive";
import { isXmlPart } from "./readSheetCells";

export interface WordText {
  text: string;
  messages: string[];
}

// A document whose XML unpacks beyond the bound is refused before the converter reads any of
// it; the converter gets a stored copy of the checked parts (raw text needs no pictures).
export async function readWordText(bytes: ArrayBuffer): Promise<OfficeRead<WordText>> {
  const unpacked = await unpackOfficeParts(new Uint8Array(bytes), isXmlPart);
  if (unpacked.kind === "too-large") return { tooLarge: true };
  const [{ default: mammoth }, { zipSync }] = await Promise.all([
    import("mammoth"),
    import("fflate"),
  ]);
  const stored =
    unpacked.kind === "unpacked"
      ? (zipSync(unpacked.parts, { level: 0 }).buffer as ArrayBuffer)
      : bytes;
  // The browser build reads `arrayBuffer`, the Node build (tests) reads `buffer`.
  const input = { arrayBuffer: stored, buffer: stored };
  const { value, messages } = await mammoth.extractRawText(input);
  return {
    tooLarge: false,
    value: { text: value, messages: messages.map((message) => message.message) },
  };
}
