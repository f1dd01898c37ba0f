// The raw text of a Word document (.docx), paragraphs as lines. mammoth is loaded on demand.
export async function readWordText(bytes: ArrayBuffer): Promise<string> {
  const { default: mammoth } = await import("mammoth");
  // The browser build reads `arrayBuffer`, the Node build (tests) reads `buffer`.
  const input = { arrayBuffer: bytes, buffer: bytes };
  const { value } = await mammoth.extractRawText(input);
  return value;
}
