// Test support: pdf.js under Node runs its worker in the page's thread; loading the worker
// module first hands pdf.js its message handler without a file import of our asset address.
import type { TextItem } from "pdfjs-dist/types/src/display/api";

export async function loadPdfJs() {
  // @ts-expect-error the worker module ships without type declarations
  await import("pdfjs-dist/legacy/build/pdf.worker.mjs");
  return import("pdfjs-dist/legacy/build/pdf.mjs");
}

// The text items of every page, in page order.
export async function pdfPageItems(bytes: Uint8Array): Promise<TextItem[][]> {
  const pdfjs = await loadPdfJs();
  const task = pdfjs.getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    verbosity: pdfjs.VerbosityLevel.ERRORS,
  });
  try {
    const document = await task.promise;
    const pages: TextItem[][] = [];
    for (let number = 1; number <= document.numPages; number += 1) {
      const content = await (await document.getPage(number)).getTextContent();
      pages.push(content.items.filter((item): item is TextItem => "str" in item));
    }
    return pages;
  } finally {
    await task.destroy();
  }
}
