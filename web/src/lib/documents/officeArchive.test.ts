import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { unzipSync } from "fflate";
import {
  compoundFile,
  declaringSize,
  emptyPartsArchive,
  officeZip,
  padded,
  withCentralField,
  withEndRecordCount,
  wordParts,
  workbookParts,
} from "../../test/officeZip";
import { importRunningOrder } from "../runningOrderImport/importRunningOrder";
import { importQuizFile } from "../quizImport/importQuizFile";
import {
  OFFICE_ENTRY_LIMIT,
  OFFICE_INFLATE_CEILING,
  OFFICE_RATIO_LIMIT,
  unpackOfficeParts,
  type OfficeBounds,
} from "./officeArchive";
import { REFUSAL_SENTENCES, type DocumentRefusal } from "./documentRefusal";
import { isXmlPart, WORKBOOK_XML_LIMIT } from "./readSheetCells";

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
// The sheet's packed size in the inflating workbook.
const packedSheet = () => {
  const view = new DataView(inflatingWorkbook.buffer);
  const end = inflatingWorkbook.length - 22;
  let at = view.getUint32(end + 16, true);
  for (;;) {
    const nameLength = view.getUint16(at + 28, true);
    const name = new TextDecoder().decode(
      inflatingWorkbook.subarray(at + 46, at + 46 + nameLength),
    );
    if (name === SHEET) return view.getUint32(at + 20, true);
    at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
  }
};

// How the workbook reader unpacks, with another limit when given.
const workbookBounds = (limit = WORKBOOK_XML_LIMIT): OfficeBounds => ({
  kind: "workbook",
  wanted: isXmlPart,
  limit,
});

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
    const unpacked = await unpackOfficeParts(archive, workbookBounds());
    if (unpacked.kind !== "unpacked") throw new Error(unpacked.cause);
    expect(Object.keys(unpacked.parts).sort()).toEqual(Object.keys(workbookParts([])).sort());
    expect(new TextDecoder().decode(unpacked.parts[SHEET])).toContain("<t>Q</t>");
    expect(unpacked.inflatedBytes).toBeLessThan(5000);
  });

  it.each<[string, () => Uint8Array, DocumentRefusal, number]>([
    // Declared honestly: refused from the directory, before anything is inflated.
    ["a 46 KB workbook whose one cell unpacks to 40 MB", () => inflatingWorkbook, "inflating", 0],
    ["a workbook declaring 4 GB", () => declaring(4_000_000_000), "inflating", 0],
    // Declared within the ratio, refused once the inflated bytes show the ratio.
    [
      "a workbook declaring the most its packed size allows that unpacks a thousandfold",
      () => declaring(packedSheet() * OFFICE_RATIO_LIMIT),
      "inflating",
      1024 * 1024,
    ],
    // Declared small: refused once it unpacks to more than it declares.
    ["a workbook declaring 1 KB that unpacks to 40 MB", () => declaring(1024), "damaged", 1024],
  ])("refuses %s and inflates no more than its bound", async (_, archive, cause, atLeast) => {
    const bytes = archive();
    expect(bytes.length).toBeLessThan(60_000);
    const unpacked = await unpackOfficeParts(bytes, workbookBounds());
    if (unpacked.kind !== "refused") throw new Error("unpacked");
    expect(unpacked.cause).toBe(cause);
    expect(unpacked.inflatedBytes).toBeGreaterThanOrEqual(atLeast);
    expect(unpacked.inflatedBytes).toBeLessThanOrEqual(OFFICE_INFLATE_CEILING);
    expect(OFFICE_INFLATE_CEILING).toBeLessThan(3 * MB);
  });

  const ordinary = () => officeZip(workbookParts([HEADER, ["Q", "a", "b", "A"]]));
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
    // The directory holds six entries.
    ["an end record counting 2 entries", () => withEndRecordCount(ordinary(), 2)],
    ["an end record counting 7 entries", () => withEndRecordCount(ordinary(), 7)],
    [
      "an end record whose two counts differ",
      () => {
        const archive = ordinary();
        new DataView(archive.buffer).setUint16(archive.length - 22 + 8, 2, true);
        return archive;
      },
    ],
    ["a wanted part of an unknown compression method", () => withSheetField(10, 14)],
    ["a small wanted part unpacking to more than it declares", () => withSheetField(24, 10)],
    ["a small wanted part unpacking to less than it declares", () => withSheetField(24, 100_000)],
    ["a wanted part whose deflated data is cut short", () => withSheetField(20, 40)],
  ])("refuses %s as damaged, within the bound", async (_, archive) => {
    const unpacked = await unpackOfficeParts(archive(), workbookBounds());
    expect(unpacked.kind === "refused" && unpacked.cause).toBe("damaged");
    expect(unpacked.inflatedBytes).toBeLessThanOrEqual(OFFICE_INFLATE_CEILING);
  });

  it.each<[number, string, number]>([
    [OFFICE_ENTRY_LIMIT, "unpacked", OFFICE_ENTRY_LIMIT],
    // Refused from the end record: not one entry is looked at.
    [OFFICE_ENTRY_LIMIT + 1, "too-many-parts", 0],
    [200_000, "too-many-parts", 0],
  ])("an archive of %i empty parts is %s, %i entries looked at", async (count, kind, looked) => {
    const wanted = vi.fn(isXmlPart);
    const unpacked = await unpackOfficeParts(emptyPartsArchive(count), {
      ...workbookBounds(),
      wanted,
    });
    expect([
      unpacked.kind === "refused" ? unpacked.cause : unpacked.kind,
      wanted.mock.calls.length,
      unpacked.inflatedBytes,
    ]).toEqual([kind, looked, 0]);
    if (unpacked.kind === "unpacked") expect(Object.keys(unpacked.parts)).toHaveLength(count);
  });

  it.each<[string, () => Uint8Array, OfficeBounds["kind"], DocumentRefusal]>([
    ["a workbook read as a Word document", ordinary, "word", "is-workbook"],
    [
      "a Word document read as a workbook",
      () => officeZip(wordParts(["Hi"])),
      "workbook",
      "is-word-document",
    ],
    ["a file saved with a password", () => compoundFile(true), "word", "password-protected"],
    ["a file of the older binary format", () => compoundFile(false), "workbook", "older-format"],
  ])("names the cause for %s, inflating nothing", async (_, archive, kind, cause) => {
    const unpacked = await unpackOfficeParts(archive(), { kind, wanted: isXmlPart, limit: MB });
    expect([unpacked.kind === "refused" && unpacked.cause, unpacked.inflatedBytes]).toEqual([
      cause,
      0,
    ]);
  });

  it("refuses a workbook whose parts pass its limit from their declared sizes", async () => {
    const workbook = officeZip(workbookParts([HEADER, ["Which? ".repeat(20_000), "a", "b", "A"]]));
    const unpacked = await unpackOfficeParts(workbook, workbookBounds(64 * 1024));
    expect([unpacked.kind === "refused" && unpacked.cause, unpacked.inflatedBytes]).toEqual([
      "too-large",
      expect.any(Number),
    ]);
    expect(unpacked.inflatedBytes).toBeLessThan(64 * 1024);
  });
});

describe("the imports refuse a small file that is no real document with what is wrong", () => {
  const INFLATING = REFUSAL_SENTENCES.inflating;
  const DAMAGED = REFUSAL_SENTENCES.damaged;
  it.each<[string, () => Uint8Array, string]>([
    ["deck.xlsx", () => inflatingWorkbook, INFLATING],
    ["deck.xlsx", () => declaring(4_000_000_000), INFLATING],
    ["deck.xlsx", () => declaring(1024), DAMAGED],
    ["deck.docx", () => inflatingDocument, INFLATING],
    ["order.xlsx", () => inflatingWorkbook, INFLATING],
    ["order.xlsx", () => declaring(4_000_000_000), INFLATING],
    ["order.docx", () => inflatingDocument, INFLATING],
  ])("%s", async (name, archive, sentence) => {
    const run = name.startsWith("deck") ? importQuizFile : importRunningOrder;
    expect(await run(fileOf(archive(), name))).toEqual({ ok: false, error: sentence });
    expect([reached.word, reached.sheet]).toEqual([[], []]);
  });

  // As many empty parts as fit under each import's file limit, so the entry bound refuses them.
  it.each<[string, number, number, (file: File) => Promise<unknown>]>([
    ["deck.xlsx", 20_000, 2_097_152, importQuizFile],
    ["deck.docx", 100_000, 10_485_760, importQuizFile],
    ["order.xlsx", 150_000, 15_728_640, importRunningOrder],
    ["order.docx", 150_000, 15_728_640, importRunningOrder],
    // An 881 KB Word file, one part past the bound.
    ["deck.docx", OFFICE_ENTRY_LIMIT + 1, 1_000_000, importQuizFile],
    ["order.docx", OFFICE_ENTRY_LIMIT + 1, 1_000_000, importRunningOrder],
  ])("%s of %i empty parts, under %i bytes", async (name, count, limit, run) => {
    const bytes = emptyPartsArchive(count);
    expect(bytes.length).toBeLessThan(limit);
    expect(await run(fileOf(bytes, name))).toEqual({
      ok: false,
      error: "This file holds more parts than any Word document or workbook, so it was not read.",
    });
    expect([reached.word, reached.sheet]).toEqual([[], []]);
  });

  it("reads a cell within the bound but beyond Excel's cell limit only as far as needed", async () => {
    // Numbered, so that it packs as text does (one word repeated packs beyond any text's ratio).
    const long = Array.from({ length: 300_000 }, (_, index) => `Which ${index}?`).join(" ");
    const deck = await importQuizFile(
      fileOf(officeZip(workbookParts([HEADER, [long, "Yes", "No", "A"]])), "deck.xlsx"),
    );
    expect(deck.ok && deck.result.slides.map((slide) => slide.prompt)).toEqual([
      long.slice(0, 500),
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
  const QUIZ = "This file is damaged and cannot be read.";
  const ORDER = QUIZ;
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
