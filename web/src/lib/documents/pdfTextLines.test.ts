import { describe, expect, it } from "vitest";
import { bytesOf } from "../../test/files";
import { loadPdfJs, pdfPageItems } from "./pdfTestKit";
import { pdfTextLines, type PdfTextPiece } from "./pdfTextLines";
import { readPdfText } from "./readPdfText";

// An item as pdf.js gives it: text at x on a line of the given font size, `width` wide.
const item = (str: string, x: number, width: number, hasEOL = false, size = 12): PdfTextPiece => ({
  str,
  transform: [size, 0, 0, size, x, 700],
  width,
  hasEOL,
});

describe("pdfTextLines", () => {
  it.each<[string, PdfTextPiece[], string[]]>([
    ["touching runs join directly", [item("Ans", 42, 20), item("wer: A", 62, 40)], ["Answer: A"]],
    [
      "a gap under a tenth of the size joins",
      [item("Ans", 42, 20), item("wer", 63.1, 20)],
      ["Answer"],
    ],
    ["a wider gap is a space", [item("Ans", 42, 20), item("wer", 64, 20)], ["Ans wer"]],
    ["white space at the join adds none", [item("A ", 42, 20), item("B", 80, 5)], ["A B"]],
    ["a space item adds none", [item("A", 42, 8), item(" ", 50, 3), item("B", 60, 8)], ["A B"]],
    ["CJK glyphs drawn one by one", [item("東", 42, 12), item("京", 54, 12)], ["東京"]],
    [
      "lines end where pdf.js marks one, trimmed",
      [item(" 1. Q? ", 42, 40, true), item("", 42, 0, true), item("A) x", 42, 20)],
      ["1. Q?", "", "A) x"],
    ],
    [
      "an end-of-line item starts the next line fresh",
      [item("a", 42, 8, true), item("b", 300, 8)],
      ["a", "b"],
    ],
  ])("%s", (_, items, lines) => {
    expect(pdfTextLines(items)).toEqual(lines);
  });
});

describe("readPdfText", () => {
  const fixture = "src/lib/quizImport/fixtures/quiz-import.pdf";

  it("gets two items for the two-run word from pdf.js and joins them", async () => {
    const [items] = await pdfPageItems(bytesOf(fixture));
    expect(items!.map((piece) => piece.str)).toContain("Ans");
    await loadPdfJs();
    const read = await readPdfText(bytesOf(fixture).buffer);
    if (read.kind !== "read") throw new Error(read.cause);
    expect(read.value.split("\n")).toEqual([
      "1. What is the capital of France?",
      "A) Paris",
      "B) Rome",
      "Answer: A",
      "Points: 150",
      "2. Which planet is known as the red planet?",
      "A) Venus",
      "B) Mars",
    ]);
  });
});
