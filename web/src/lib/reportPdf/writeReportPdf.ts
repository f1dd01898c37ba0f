// Assembles page operator lists into a PDF 1.4 file: fonts, one content stream and one page
// object per page, the page tree, the catalog, a classic cross-reference table and trailer.
import type { PageLines } from "./primitives";

const FONTS = ["Helvetica", "Helvetica-Bold", "Courier"];

const utf8 = new TextEncoder();
const byteLength = (text: string): number => utf8.encode(text).length;

/** The object bodies in number order: object k is at index k - 1. */
function objectBodies(pages: readonly PageLines[]): string[] {
  const count = pages.length;
  const pagesObject = 4 + 2 * count;
  const fonts = FONTS.map((name) => `<< /Type /Font /Subtype /Type1 /BaseFont /${name} >>`);
  const streams = pages.map((page) => {
    const content = page.join("\n");
    return `<< /Length ${byteLength(content)} >>\nstream\n${content}\nendstream`;
  });
  const pageObjects = pages.map(
    (_, i) =>
      `<< /Type /Page /Parent ${pagesObject} 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 1 0 R /F2 2 0 R /F3 3 0 R >> >> /Contents ${4 + i} 0 R >>`,
  );
  const kids = pages.map((_, i) => `${4 + count + i} 0 R`).join(" ");
  return [
    ...fonts,
    ...streams,
    ...pageObjects,
    `<< /Type /Pages /Count ${count} /Kids [${kids}] >>`,
    `<< /Type /Catalog /Pages ${pagesObject} 0 R >>`,
  ];
}

export function writeReportPdf(pages: readonly PageLines[]): Uint8Array {
  const bodies = objectBodies(pages);
  const parts = ["%PDF-1.4\n"];
  let offset = byteLength(parts[0] ?? "");
  const offsets: number[] = [];
  bodies.forEach((body, i) => {
    const object = `${i + 1} 0 obj\n${body}\nendobj\n`;
    offsets.push(offset);
    parts.push(object);
    offset += byteLength(object);
  });
  const size = bodies.length + 1;
  const entries = offsets.map((at) => `${String(at).padStart(10, "0")} 00000 n \n`).join("");
  parts.push(
    `xref\n0 ${size}\n0000000000 65535 f \n${entries}`,
    `trailer\n<< /Size ${size} /Root ${bodies.length} 0 R >>\nstartxref\n${offset}\n%%EOF`,
  );
  return utf8.encode(parts.join(""));
}
