// The selectable text of a PDF: each page's lines (see pdfTextLines), pages joined by line
// feeds. pdf.js is loaded on demand; its legacy build runs on every engine we ship to and on
// the Node of the tests.
import workerUrl from "pdfjs-dist/legacy/build/pdf.worker.min.mjs?url";
import type { PDFPageProxy, TextContent } from "pdfjs-dist/types/src/display/api";
import { refused, type DocumentRead, type DocumentRefusal } from "./documentRefusal";
import { pdfTextLines, type PdfTextPiece } from "./pdfTextLines";

// pdf.js's getTextContent walks the page's text stream with `for await`, which WebKit's
// streams do not offer; the stream's reader gives the same items everywhere.
async function textPieces(page: PDFPageProxy): Promise<PdfTextPiece[]> {
  const reader = page.streamTextContent().getReader();
  const pieces: PdfTextPiece[] = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return pieces;
    for (const item of (value as TextContent).items) if ("str" in item) pieces.push(item);
  }
}

const PAGES_IN_FLIGHT = 8;

// pdf.js's refusals whose cause the imports can name; its other errors keep their own text.
const KNOWN_FAILURES = new Map<string, DocumentRefusal>([
  ["PasswordException", "pdf-password-protected"],
  ["InvalidPDFException", "pdf-damaged"],
]);

export async function readPdfText(bytes: ArrayBuffer): Promise<DocumentRead<string>> {
  try {
    return { kind: "read", value: await readPages(bytes) };
  } catch (error) {
    const cause = error instanceof Error ? KNOWN_FAILURES.get(error.name) : undefined;
    if (cause === undefined) throw error;
    return refused(cause);
  }
}

async function readPages(bytes: ArrayBuffer): Promise<string> {
  const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
  // Served from our own origin: the desktop's policy allows module workers from 'self' only.
  pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
  const task = pdfjs.getDocument({
    data: new Uint8Array(bytes),
    isEvalSupported: false,
    // Text needs no font files; without this each standard font warns that it has none.
    verbosity: pdfjs.VerbosityLevel.ERRORS,
  });
  try {
    const document = await task.promise;
    // A few pages in flight keep the worker busy without a burst of replies on our side.
    const pages: string[] = [];
    let next = 0;
    const readPages = async () => {
      while (next < document.numPages) {
        const index = next++;
        const page = await document.getPage(index + 1);
        pages[index] = pdfTextLines(await textPieces(page)).join("\n");
        page.cleanup();
      }
    };
    await Promise.all(Array.from({ length: PAGES_IN_FLIGHT }, readPages));
    return pages.join("\n");
  } finally {
    await task.destroy();
  }
}
