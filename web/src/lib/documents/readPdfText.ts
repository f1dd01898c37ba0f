// The selectable text of a PDF: each page's lines (see pdfTextLines), pages joined by line
// feeds. pdf.js is loaded on demand; its legacy build runs on every engine we ship to and on
// the Node of the tests.
import workerUrl from "pdfjs-dist/legacy/build/pdf.worker.min.mjs?url";
import { pdfTextLines, type PdfTextPiece } from "./pdfTextLines";

export async function readPdfText(bytes: ArrayBuffer): Promise<string> {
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
    // Asked for all at once: the worker reads page after page without waiting on our replies.
    const pages = await Promise.all(
      Array.from({ length: document.numPages }, async (_, index) => {
        const page = await document.getPage(index + 1);
        const content = await page.getTextContent();
        page.cleanup();
        const pieces: PdfTextPiece[] = content.items.filter((item) => "str" in item);
        return pdfTextLines(pieces).join("\n");
      }),
    );
    return pages.join("\n");
  } finally {
    await task.destroy();
  }
}
