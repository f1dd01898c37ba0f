import { beforeAll, describe, expect, it } from "vitest";
import { declaringSize, officeZip, wordParts, workbookParts } from "../../test/officeZip";
import { importRunningOrder } from "../runningOrderImport/importRunningOrder";
import { importQuizFile } from "../quizImport/importQuizFile";
import { OFFICE_INFLATE_CEILING, OFFICE_UNPACKED_LIMIT, unpackOfficeParts } from "./officeArchive";
import { isXmlPart } from "./readSheetCells";

const SHEET = "xl/worksheets/sheet1.xml";
const MB = 1024 * 1024;
const HEADER = ["Question", "Option A", "Option B", "Correct Answer"];

// Built once: one cell of about 40 MB of text, which deflates to a few tens of kilobytes.
// Packing 80 MB takes a few seconds on a slow machine; the bound is what is tested, not time.
let inflatingWorkbook: Uint8Array;
let inflatingDocument: Uint8Array;
beforeAll(() => {
  const cell = "A".repeat(40 * MB);
  inflatingWorkbook = officeZip(workbookParts([HEADER, [cell, "a", "b", "A"]]));
  inflatingDocument = officeZip(wordParts(["1. Which?", cell]));
}, 120_000);

// The inflating workbook with its sheet claiming another unpacked size.
const declaring = (size: number) => declaringSize(inflatingWorkbook, SHEET, size);

const fileOf = (bytes: Uint8Array, name: string) =>
  new File([bytes as Uint8Array<ArrayBuffer>], name);

describe("unpacking the parts of an Office file", () => {
  it("gives the wanted parts of an ordinary file and leaves the rest packed", async () => {
    const archive = officeZip({
      ...workbookParts([HEADER, ["Q", "a", "b", "A"]]),
      "xl/media/image1.png": new Uint8Array(5000),
    });
    const unpacked = await unpackOfficeParts(archive, isXmlPart);
    if (unpacked.kind !== "unpacked") throw new Error(unpacked.kind);
    expect(Object.keys(unpacked.parts).sort()).toEqual(Object.keys(workbookParts([])).sort());
    expect(new TextDecoder().decode(unpacked.parts[SHEET])).toContain("<t>Q</t>");
    expect(unpacked.inflatedBytes).toBeLessThan(5000);
  });

  it.each<[string, () => Uint8Array, number]>([
    // Declared honestly: refused from the directory, before anything is inflated.
    ["a 46 KB workbook whose one cell unpacks to 40 MB", () => inflatingWorkbook, 0],
    ["a workbook declaring 4 GB", () => declaring(4_000_000_000), 0],
    // Declared small: refused while inflating, once the bound is passed.
    [
      "a workbook declaring 1 KB that unpacks to 40 MB",
      () => declaring(1024),
      OFFICE_UNPACKED_LIMIT,
    ],
  ])("refuses %s and inflates no more than its bound", async (_, archive, atLeast) => {
    const bytes = archive();
    expect(bytes.length).toBeLessThan(60_000);
    const unpacked = await unpackOfficeParts(bytes, isXmlPart);
    if (unpacked.kind !== "too-large") throw new Error(unpacked.kind);
    expect(unpacked.inflatedBytes).toBeGreaterThanOrEqual(atLeast);
    expect(unpacked.inflatedBytes).toBeLessThanOrEqual(OFFICE_INFLATE_CEILING);
    expect(OFFICE_INFLATE_CEILING).toBeLessThan(6 * MB);
  });

  it("leaves what is no ZIP archive to the reader library, and refuses a damaged one", async () => {
    expect(await unpackOfficeParts(new TextEncoder().encode("PK not a zip"), isXmlPart)).toEqual({
      kind: "not-an-archive",
    });
    const archive = officeZip(workbookParts([HEADER]));
    const view = new DataView(archive.buffer);
    view.setUint32(archive.length - 6, archive.length, true); // the directory's offset
    await expect(unpackOfficeParts(archive, isXmlPart)).rejects.toThrow("invalid zip data");
  });
});

describe("the imports refuse an inflating Office file with their size sentence", () => {
  it.each<[string, () => Uint8Array, string]>([
    ["deck.xlsx", () => inflatingWorkbook, "The file is larger than the 2 MB safety limit."],
    ["deck.xlsx", () => declaring(4_000_000_000), "The file is larger than the 2 MB safety limit."],
    ["deck.xlsx", () => declaring(1024), "The file is larger than the 2 MB safety limit."],
    ["deck.docx", () => inflatingDocument, "The file is larger than the 10 MB safety limit."],
  ])("the quiz import: %s", async (name, archive, sentence) => {
    expect(await importQuizFile(fileOf(archive(), name))).toEqual({ ok: false, error: sentence });
  });

  it.each<[string, () => Uint8Array]>([
    ["order.xlsx", () => inflatingWorkbook],
    ["order.xlsx", () => declaring(4_000_000_000)],
    ["order.docx", () => inflatingDocument],
  ])("the running-order import: %s", async (name, archive) => {
    expect(await importRunningOrder(fileOf(archive(), name))).toEqual({
      ok: false,
      error: "Choose a file smaller than 15 MB.",
    });
  });

  it("reads a cell within the bound but beyond Excel's cell limit only as far as needed", async () => {
    const long = "Which? ".repeat(400_000);
    const deck = await importQuizFile(
      fileOf(officeZip(workbookParts([HEADER, [long, "Yes", "No", "A"]])), "deck.xlsx"),
    );
    expect(deck.ok && deck.result.slides.map((slide) => slide.prompt)).toEqual([
      long.slice(0, 500).trim(),
    ]);
  });

  it("still reads a built workbook and document within the bound", async () => {
    const deck = await importQuizFile(
      fileOf(officeZip(workbookParts([HEADER, ["Which?", "Yes", "No", "A"]])), "deck.xlsx"),
    );
    expect(deck.ok && deck.result.slides.map((slide) => slide.prompt)).toEqual(["Which?"]);
    const order = await importRunningOrder(
      fileOf(officeZip(wordParts(["Welcome - 5", "Sermon | 30 min"])), "order.docx"),
    );
    expect(order.ok && order.result.items.map((item) => item.durationSeconds)).toEqual([300, 1800]);
  });
});
