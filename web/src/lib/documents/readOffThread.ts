// Workbook and Word readers off the page's thread: each read runs in a fresh module worker from
// our own origin (the desktop's policy refuses blob: workers, not these). Where there are no
// workers (the tests' Node), the readers run in place.
import type { DocumentRead } from "./documentRefusal";
import { readSheetCells, type SheetCell } from "./readSheetCells";
import { readWordText, type WordText } from "./readWordText";

export type DocumentRequest = { kind: "sheet" | "word"; bytes: ArrayBuffer };
export type DocumentReply = { ok: true; value: unknown } | { ok: false; error: string };

function readInWorker(request: DocumentRequest): Promise<unknown> {
  const worker = new Worker(new URL("./documentWorker.ts", import.meta.url), { type: "module" });
  return new Promise<unknown>((resolve, reject) => {
    worker.onmessage = ({ data }: MessageEvent<DocumentReply>) =>
      data.ok ? resolve(data.value) : reject(new Error(data.error));
    worker.onerror = (event) => {
      event.preventDefault();
      reject(new Error(event.message));
    };
    worker.postMessage(request, [request.bytes]);
  }).finally(() => worker.terminate());
}

const hasWorkers = () => typeof Worker !== "undefined";

export const readSheetOffThread = async (
  bytes: ArrayBuffer,
): Promise<DocumentRead<SheetCell[][]>> =>
  hasWorkers()
    ? ((await readInWorker({ kind: "sheet", bytes })) as DocumentRead<SheetCell[][]>)
    : readSheetCells(bytes);

export const readWordOffThread = async (bytes: ArrayBuffer): Promise<DocumentRead<WordText>> =>
  hasWorkers()
    ? ((await readInWorker({ kind: "word", bytes })) as DocumentRead<WordText>)
    : readWordText(bytes);
