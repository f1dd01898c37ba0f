import { describe, expect, it } from "vitest";
import { writeReportPdf } from "./writeReportPdf";

const latin1 = (bytes: Uint8Array) =>
  Array.from(bytes, (byte) => String.fromCharCode(byte)).join("");

describe("writeReportPdf", () => {
  // A byte-wise view: offsets and lengths are in bytes, and one line holds a two-byte character.
  const pages = [["0 0 1 rg", "BT /F1 10 Tf 42 700 Td (Caf\u00e9) Tj ET"], ["1 0 0 RG 0.7 w"]];
  const file = latin1(writeReportPdf(pages));

  it("gives every content stream the byte length of its joined lines", () => {
    const streams = [...file.matchAll(/<< \/Length (\d+) >>\nstream\n([\s\S]*?)\nendstream/g)];
    expect(streams.map(([, length]) => Number(length))).toEqual([45, 14]);
    for (const [, length, content] of streams) expect(content).toHaveLength(Number(length));
  });

  it("points every cross-reference entry at its object and startxref at the table", () => {
    const table = /xref\n0 (\d+)\n0000000000 65535 f \n((?:\d{10} 00000 n \n)+)trailer\n/.exec(
      file,
    );
    expect(table?.[1]).toBe("10");
    const offsets =
      table?.[2]
        ?.trim()
        .split("\n")
        .map((entry) => Number(entry.slice(0, 10))) ?? [];
    expect(offsets).toHaveLength(9);
    offsets.forEach((offset, i) => expect(file.startsWith(`${i + 1} 0 obj\n`, offset)).toBe(true));
    const start = Number(/startxref\n(\d+)\n%%EOF$/.exec(file)?.[1]);
    expect(file.startsWith("xref\n", start)).toBe(true);
  });

  it("numbers fonts, streams, pages, the page tree and the catalog in that order", () => {
    expect(
      file.startsWith(
        "%PDF-1.4\n1 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n",
      ),
    ).toBe(true);
    expect(file).toContain("3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    expect(file).toContain(
      "7 0 obj\n<< /Type /Page /Parent 8 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 1 0 R /F2 2 0 R /F3 3 0 R >> >> /Contents 5 0 R >>\nendobj",
    );
    expect(file).toContain("8 0 obj\n<< /Type /Pages /Count 2 /Kids [6 0 R 7 0 R] >>\nendobj");
    expect(file).toContain("9 0 obj\n<< /Type /Catalog /Pages 8 0 R >>\nendobj");
    expect(file).toMatch(/trailer\n<< \/Size 10 \/Root 9 0 R >>\nstartxref\n\d+\n%%EOF$/);
  });
});
