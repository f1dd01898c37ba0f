import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { unzipSync } from "fflate";
import {
  declaringSize,
  emptyPartsArchive,
  officeZip,
  padded,
  withCentralField,
  wordParts,
  workbookParts,
} from "../../test/officeZip";
import { importRunningOrder } from "../runningOrderImport/importRunningOrder";
import { importQuizFile } from "../quizImport/importQuizFile";
import {
  OFFICE_ENTRY_LIMIT,
  OFFICE_INFLATE_CEILING,
  OFFICE_UNPACKED_LIMIT,
  unpackOfficeParts,
} from "./officeArchive";
import { isXmlPart } from "./readSheetCells";

// The two reader libraries, passed through but watched: whether anything reaches them, and what.
const reached = vi.hoisted(() => ({ word: [] as Uint8Array[], sheet: [] as Uint8Array[] }));
const bytesOfInput = (input: unknown) =>
  new Uint8Array((input as { arrayBuffer?: ArrayBuffer }).arrayBuffer ?? (input as ArrayBuffer));
vi.mock("mammoth", async (importOriginal) => {
  const real = ((await importOriginal()) as { default: typeof import("mammoth") }).default;
  const extractRawText: typeof real.extractRawText = (input) => {
    reached.word.push(bytesOfInput(input));
    return real.extractRawText(input);
  };
  return { default: { ...real, extractRawText } };
});
vi.mock("read-excel-file/universal", async (importOriginal) => {
  const real = (await importOriginal()) as typeof import("read-excel-file/universal");
  const readSheet = ((input: ArrayBuffer, ...rest: unknown[]) => {
    reached.sheet.push(bytesOfInput(input));
    return (real.readSheet as (...args: unknown[]) => unknown)(input, ...rest);
  }) as typeof real.readSheet;
  return { ...real, readSheet };
});
beforeEach(() => {
  reached.word.length = 0;
  reached.sheet.length = 0;
});

const SHEET = "xl/worksheets/sheet1.xml";
const MB = 1024 * 1024;
const HEADER = ["Question", "Option A", "Option B", "Correct Answer"];
// Past the end record's furthest place from the end (a 22-byte record and a 65,535-byte comment).
const PADDING = 70_000;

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

// An ordinary workbook whose sheet's central record holds `value` in the field at `offset`.
const withSheetField = (offset: number, value: number) =>
  withCentralField(officeZip(workbookParts([HEADER, ["Q", "a", "b", "A"]])), SHEET, offset, value);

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

  it.each<[string, () => Uint8Array]>([
    ["no ZIP archive at all", () => new TextEncoder().encode("PK not a zip")],
    // Whole-file searches (the Word library's) find the directory; the format puts it nowhere.
    [
      "a 40 MB-paragraph document followed by 70,000 zero bytes",
      () => padded(inflatingDocument, PADDING),
    ],
    [
      "a 40 MB-cell workbook followed by 70,000 zero bytes",
      () => padded(inflatingWorkbook, PADDING),
    ],
    [
      "a directory whose offset points elsewhere",
      () => {
        const archive = officeZip(workbookParts([HEADER]));
        new DataView(archive.buffer).setUint32(archive.length - 6, archive.length, true);
        return archive;
      },
    ],
    ["a wanted part of an unknown compression method", () => withSheetField(10, 14)],
    ["a small wanted part unpacking to more than it declares", () => withSheetField(24, 10)],
    ["a wanted part whose deflated data is cut short", () => withSheetField(20, 40)],
  ])("refuses %s as unreadable, within the bound", async (_, archive) => {
    const unpacked = await unpackOfficeParts(archive(), isXmlPart);
    expect(unpacked.kind).toBe("unreadable");
    expect(unpacked.inflatedBytes).toBeLessThanOrEqual(OFFICE_INFLATE_CEILING);
  });

  it.each<[number, string, number]>([
    [OFFICE_ENTRY_LIMIT, "unpacked", OFFICE_ENTRY_LIMIT],
    // Refused from the end record: not one entry is looked at.
    [OFFICE_ENTRY_LIMIT + 1, "too-large", 0],
    [200_000, "too-large", 0],
  ])("an archive of %i empty parts is %s, %i entries looked at", async (count, kind, looked) => {
    const wanted = vi.fn(isXmlPart);
    const unpacked = await unpackOfficeParts(emptyPartsArchive(count), wanted);
    expect([unpacked.kind, wanted.mock.calls.length, unpacked.inflatedBytes]).toEqual([
      kind,
      looked,
      0,
    ]);
    if (unpacked.kind === "unpacked") expect(Object.keys(unpacked.parts)).toHaveLength(count);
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

  // As many empty parts as fit under each import's file limit, so the entry bound refuses them.
  it.each<[string, number, number, (file: File) => Promise<unknown>, string]>([
    [
      "deck.xlsx",
      20_000,
      2_097_152,
      importQuizFile,
      "The file is larger than the 2 MB safety limit.",
    ],
    [
      "deck.docx",
      100_000,
      10_485_760,
      importQuizFile,
      "The file is larger than the 10 MB safety limit.",
    ],
    ["order.xlsx", 150_000, 15_728_640, importRunningOrder, "Choose a file smaller than 15 MB."],
    ["order.docx", 150_000, 15_728_640, importRunningOrder, "Choose a file smaller than 15 MB."],
  ])(
    "%s of %i empty parts, under the %i-byte file limit",
    async (name, count, limit, run, sentence) => {
      const bytes = emptyPartsArchive(count);
      expect(bytes.length).toBeLessThan(limit);
      expect(await run(fileOf(bytes, name))).toEqual({ ok: false, error: sentence });
      expect([reached.word, reached.sheet]).toEqual([[], []]);
    },
  );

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

describe("the imports refuse an Office file the check cannot read, and no reader sees it", () => {
  const QUIZ = "The file could not be read.";
  const ORDER = "This document could not be imported.";
  const PADDED = "40 MB of text and 70,000 zero bytes";
  const NOT_A_ZIP = "no archive";
  const notAZip = () => new TextEncoder().encode("PK not a zip");
  it.each<[string, string, () => Uint8Array, (file: File) => Promise<unknown>, string]>([
    ["deck.docx", PADDED, () => padded(inflatingDocument, PADDING), importQuizFile, QUIZ],
    ["deck.xlsx", PADDED, () => padded(inflatingWorkbook, PADDING), importQuizFile, QUIZ],
    ["order.docx", PADDED, () => padded(inflatingDocument, PADDING), importRunningOrder, ORDER],
    ["order.xlsx", PADDED, () => padded(inflatingWorkbook, PADDING), importRunningOrder, ORDER],
    ["deck.docx", NOT_A_ZIP, notAZip, importQuizFile, QUIZ],
    ["order.xlsx", NOT_A_ZIP, notAZip, importRunningOrder, ORDER],
  ])("%s of %s", async (name, _, archive, run, sentence) => {
    const bytes = archive();
    expect(bytes.length).toBeLessThan(200_000);
    expect(await run(fileOf(bytes, name))).toEqual({ ok: false, error: sentence });
    expect([reached.word, reached.sheet]).toEqual([[], []]);
  });

  it("hands the readers a stored copy of the checked XML parts, never the file's own bytes", async () => {
    const picture = new Uint8Array(3000).fill(7);
    const document = officeZip({ ...wordParts(["Welcome - 5"]), "word/media/image1.png": picture });
    const workbook = officeZip({
      ...workbookParts([HEADER, ["Which?", "Yes", "No", "A"]]),
      "xl/media/image1.png": picture,
    });
    expect((await importRunningOrder(fileOf(document, "order.docx"))).ok).toBe(true);
    expect((await importRunningOrder(fileOf(workbook, "order.xlsx"))).ok).toBe(true);
    expect([reached.word.length, reached.sheet.length]).toEqual([1, 1]);
    for (const [input, original] of [
      [reached.word[0]!, document],
      [reached.sheet[0]!, workbook],
    ] as const) {
      const methods: number[] = [];
      const parts = unzipSync(input, { filter: (entry) => methods.push(entry.compression) > 0 });
      expect(Object.keys(parts).sort()).toEqual(
        Object.keys(unzipSync(original)).filter(isXmlPart).sort(),
      );
      expect(new Set(methods)).toEqual(new Set([0]));
    }
  });
});
