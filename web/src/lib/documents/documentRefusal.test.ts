// Files the imports know to be wrong, and the one sentence each import shows for them instead
// of a reader library's message. Every file is built here.
import { beforeAll, describe, expect, it } from "vitest";
import { PDFDocument, PDFHexString, StandardFonts } from "pdf-lib";
import {
  compoundFile,
  officeZip,
  withEndRecordCount,
  wordParts,
  workbookParts,
} from "../../test/officeZip";
import { importQuizFile } from "../quizImport/importQuizFile";
import { importRunningOrder } from "../runningOrderImport/importRunningOrder";
import { loadPdfJs } from "./pdfTestKit";

const fileOf = (bytes: Uint8Array, name: string) =>
  new File([bytes as Uint8Array<ArrayBuffer>], name);

const HEADER = ["Question", "Option A", "Option B", "Correct Answer"];
const workbook = () => officeZip(workbookParts([HEADER, ["Which?", "Yes", "No", "A"]]));
const document = () => officeZip(wordParts(["1. Which? A) Yes B) No Answer: A"]));
// Four parts, as the directory holds them; the end record then counts two.
const miscounted = () =>
  withEndRecordCount(
    officeZip({ ...wordParts(["Welcome - 5"]), "word/styles.xml": "<w:styles/>" }),
    2,
  );

async function pdf(options: { locked?: boolean; keep?: number } = {}): Promise<Uint8Array> {
  const file = await PDFDocument.create({ updateMetadata: false });
  const font = await file.embedFont(StandardFonts.Helvetica);
  file.addPage([595, 842]).drawText("1. Which? A) Yes B) No Answer: A", { x: 42, y: 790, font });
  if (options.locked) {
    // The standard security handler with a user password: not the empty one pdf.js tries.
    const { context } = file;
    context.trailerInfo.Encrypt = context.register(
      context.obj({
        Filter: "Standard",
        V: 1,
        R: 2,
        Length: 40,
        P: -4,
        O: PDFHexString.of("ab".repeat(32)),
        U: PDFHexString.of("cd".repeat(32)),
      }),
    );
    context.trailerInfo.ID = context.obj([
      PDFHexString.of("01".repeat(16)),
      PDFHexString.of("01".repeat(16)),
    ]);
  }
  const bytes = await file.save();
  return bytes.slice(0, Math.floor(bytes.length * (options.keep ?? 1)));
}

beforeAll(loadPdfJs);

describe("the imports say what is wrong with a file they know to be wrong", () => {
  const WORKBOOK_AS_WORD =
    "This file is an Excel workbook, not a Word document; rename it to end in .xlsx.";
  const WORD_AS_WORKBOOK =
    "This file is a Word document, not an Excel workbook; rename it to end in .docx.";
  const DAMAGED = "This file is damaged and cannot be read.";
  const PROTECTED =
    "This file is password-protected; save a copy without a password and import that.";
  const OLDER =
    "This file is in the older Word or Excel format; save it as .docx or .xlsx and import that.";
  const PDF_PROTECTED =
    "This PDF is password-protected; save a copy without a password and import that.";
  const PDF_DAMAGED = "This PDF is damaged or incomplete and cannot be read.";

  it.each<[string, string, () => Uint8Array | Promise<Uint8Array>, string]>([
    ["a workbook", "deck.docx", workbook, WORKBOOK_AS_WORD],
    ["a workbook", "order.docx", workbook, WORKBOOK_AS_WORD],
    ["a Word document", "deck.xlsx", document, WORD_AS_WORKBOOK],
    ["a Word document", "order.xlsx", document, WORD_AS_WORKBOOK],
    ["an end record counting 2 of 4 entries", "deck.docx", miscounted, DAMAGED],
    ["an end record counting 2 of 4 entries", "order.docx", miscounted, DAMAGED],
    ["a Word file saved with a password", "deck.docx", () => compoundFile(true), PROTECTED],
    ["a workbook saved with a password", "order.xlsx", () => compoundFile(true), PROTECTED],
    ["a .doc renamed", "order.docx", () => compoundFile(false), OLDER],
    ["a .xls renamed", "deck.xlsx", () => compoundFile(false), OLDER],
    ["a PDF with a password", "deck.pdf", () => pdf({ locked: true }), PDF_PROTECTED],
    ["a PDF with a password", "order.pdf", () => pdf({ locked: true }), PDF_PROTECTED],
    ["the first half of a PDF", "deck.pdf", () => pdf({ keep: 0.5 }), PDF_DAMAGED],
    ["the first nine tenths of a PDF", "order.pdf", () => pdf({ keep: 0.9 }), PDF_DAMAGED],
  ])("%s as %s", async (_, name, bytes, sentence) => {
    const run = name.startsWith("deck") ? importQuizFile : importRunningOrder;
    expect(await run(fileOf(await bytes(), name))).toEqual({ ok: false, error: sentence });
  });

  it("still reads each file under its own name", async () => {
    const deck = await importQuizFile(fileOf(workbook(), "deck.xlsx"));
    expect(deck.ok && deck.result.slides.map((slide) => slide.prompt)).toEqual(["Which?"]);
    const text = await importQuizFile(fileOf(document(), "deck.docx"));
    expect(text.ok && text.result.slides.map((slide) => slide.options)).toEqual([["Yes", "No"]]);
    const order = await importRunningOrder(fileOf(await pdf(), "order.pdf"));
    expect(order.ok && order.result.items.map((item) => item.title)).toEqual([
      "Which? A) Yes B) No Answer: A",
    ]);
  });
});
