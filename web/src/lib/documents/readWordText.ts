// The raw text of a Word document (.docx), paragraphs as lines, with the converter's messages
// (texts as mammoth words them). mammoth is loaded on demand.
export interface WordText {
  text: string;
  messages: string[];
}

export async function readWordText(bytes: ArrayBuffer): Promise<WordText> {
  const { default: mammoth } = await import("mammoth");
  // The browser build reads `arrayBuffer`, the Node build (tests) reads `buffer`.
  const input = { arrayBuffer: bytes, buffer: bytes };
  const { value, messages } = await mammoth.extractRawText(input);
  return { text: value, messages: messages.map((message) => message.message) };
}
