// Test support: reads a PDF back with pdf.js (the legacy build runs under Node) into what a
// reader sees on each page: the texts with their place and size, the filled shapes with their
// colour and box, and the images with their box.
import type { PDFDocumentProxy } from "pdfjs-dist/types/src/display/api";

export interface PlacedText {
  text: string;
  x: number;
  y: number;
  size: number;
  width: number;
}

export interface Area {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface PageReading {
  texts: PlacedText[];
  fills: (Area & { colour: string })[];
  images: Area[];
}

type Matrix = [number, number, number, number, number, number];
const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

const multiply = ([a, b, c, d, e, f]: Matrix, [A, B, C, D, E, F]: Matrix): Matrix => [
  a * A + b * C,
  a * B + b * D,
  c * A + d * C,
  c * B + d * D,
  e * A + f * C + E,
  e * B + f * D + F,
];

// Boxes only under scale and translation, which is all these documents use.
const mapBox = (m: Matrix, x0: number, y0: number, x1: number, y1: number): Area => {
  const [a, , , d, e, f] = m;
  const xs = [a * x0 + e, a * x1 + e];
  const ys = [d * y0 + f, d * y1 + f];
  return {
    x: Math.min(...xs),
    y: Math.min(...ys),
    width: Math.abs(xs[1]! - xs[0]!),
    height: Math.abs(ys[1]! - ys[0]!),
  };
};

async function openPdf(
  bytes: Uint8Array,
): Promise<{ doc: PDFDocumentProxy; ops: Record<string, number> }> {
  const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
  const doc = await pdfjs.getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    disableFontFace: true,
    verbosity: 0,
  }).promise;
  return { doc, ops: pdfjs.OPS as Record<string, number> };
}

export async function readPdf(bytes: Uint8Array): Promise<PageReading[]> {
  const { doc, ops } = await openPdf(bytes);
  try {
    const pages: PageReading[] = [];
    for (let number = 1; number <= doc.numPages; number += 1) {
      const page = await doc.getPage(number);
      const content = await page.getTextContent();
      const texts = content.items.flatMap((item) =>
        "str" in item && item.str.trim() !== ""
          ? [
              {
                text: item.str,
                x: item.transform[4],
                y: item.transform[5],
                size: item.transform[3],
                width: item.width,
              },
            ]
          : [],
      );
      const list = await page.getOperatorList();
      const reading: PageReading = { texts, fills: [], images: [] };
      let matrix = IDENTITY;
      let colour = "#000000";
      const saved: [Matrix, string][] = [];
      list.fnArray.forEach((fn, i) => {
        const args = list.argsArray[i];
        if (fn === ops.save) saved.push([matrix, colour]);
        else if (fn === ops.restore) [matrix, colour] = saved.pop() ?? [IDENTITY, "#000000"];
        else if (fn === ops.transform) matrix = multiply(args as Matrix, matrix);
        else if (fn === ops.setFillRGBColor) colour = String(args[0]);
        else if (fn === ops.constructPath && (args[0] === ops.fill || args[0] === ops.fillStroke)) {
          const [x0, y0, x1, y1] = Array.from(args[2] as ArrayLike<number>);
          reading.fills.push({ ...mapBox(matrix, x0!, y0!, x1!, y1!), colour });
        } else if (fn === ops.paintImageXObject) {
          reading.images.push(mapBox(matrix, 0, 0, 1, 1));
        }
      });
      pages.push(reading);
    }
    return pages;
  } finally {
    await doc.destroy();
  }
}

/** Every text of a page in drawing order joined by blanks, so wrapped sentences read whole. */
export const pageText = (page: PageReading): string => page.texts.map(({ text }) => text).join(" ");
