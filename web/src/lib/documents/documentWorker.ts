// A module worker of our own that reads workbooks and Word documents, so unpacking and parsing
// a large file never holds up the page. It answers one request and is then ended.
import { readSheetCells } from "./readSheetCells";
import { readWordText } from "./readWordText";
import type { DocumentReply, DocumentRequest } from "./readOffThread";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<DocumentRequest>) => void) | null;
  postMessage(reply: DocumentReply): void;
};

scope.onmessage = async ({ data }) => {
  try {
    const value =
      data.kind === "sheet" ? await readSheetCells(data.bytes) : await readWordText(data.bytes);
    scope.postMessage({ ok: true, value });
  } catch (error) {
    scope.postMessage({ ok: false, error: error instanceof Error ? error.message : "" });
  }
};
