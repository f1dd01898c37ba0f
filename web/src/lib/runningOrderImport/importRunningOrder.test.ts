import { beforeAll, describe, expect, it, vi } from "vitest";
import { loadPdfJs } from "../documents/pdfTestKit";
import { bytesOf, fileFrom } from "../../test/files";
import { officeZip } from "../../test/officeZip";
import { importRunningOrder, type RunningOrderFile } from "./importRunningOrder";
import type { ImportOutcome } from "./importModel";

const FIXTURES = "src/lib/runningOrderImport/fixtures";
const fixture = (name: string, as = name) => fileFrom(`${FIXTURES}/${name}`, as);
const warn = (title: string) => `Set a duration for “${title}”.`;

// [title, seconds] or [title, seconds, notes] when the item has notes.
type Row = [string, number] | [string, number, string];
const rows = (outcome: ImportOutcome): Row[] => {
  if (!outcome.ok) throw new Error(outcome.error);
  return outcome.result.items.map(({ title, durationSeconds, notes }) =>
    notes === "" ? [title, durationSeconds] : [title, durationSeconds, notes],
  );
};

beforeAll(loadPdfJs);

describe("importRunningOrder on documents", () => {
  it.each<[string, Row[], string[]]>([
    [
      "running-order.docx",
      [
        ["Sunday Service", 300],
        ["Welcome", 300],
        ["Sermon", 1800],
        ["Worship", 1200],
        ["Prayer", 300],
        ["Announcements", 120],
        ["Reading", 90],
        ["Pre-service music", 600],
        ["Psalm 23", 300],
        ["Welcome 5 min", 300],
        ["Q&A (30 s)", 300],
        ["Opening prayer", 300],
        ["10.30 Welcome", 300],
        ["Offering", 240],
        ["Testimony from the youth camp, with photographs and a short video clip", 300],
      ],
      [
        // mammoth's own message, unchanged, before the parser's.
        "Paragraph style with ID ServiceTitle was referenced but not defined in the document",
        warn("Sunday Service"),
        warn("Welcome 5 min"),
        warn("Q&A (30 s)"),
        warn("Opening prayer"),
        warn("10.30 Welcome"),
        warn("Testimony from the youth camp, with photographs and a s…"),
      ],
    ],
    [
      "running-order.xlsx",
      [
        ["Welcome", 300, "Doors open at 9:30"],
        ["Worship", 900],
        ["Sermon", 4500, "11:30"],
        ["Communion", 21_600, "2026-05-03"],
        ["Offering", 300],
        ["Benediction", 300, "All stand"],
      ],
      ["Row 8 has no title and was not imported.", warn("Offering"), warn("Benediction")],
    ],
    [
      "running-order-plain.xlsx",
      [
        ["Welcome", 300],
        ["Opening prayer", 300],
      ],
      [warn("Welcome"), warn("Opening prayer")],
    ],
    [
      "running-order-untimed.xlsx",
      Array.from({ length: 12 }, (_, i): Row => [`Untimed item ${i + 1}`, 300]),
      Array.from({ length: 8 }, (_, i) => warn(`Untimed item ${i + 1}`)),
    ],
    [
      "running-order.pdf",
      [
        ["Welcome", 300],
        ["Worship", 1200],
        ["Sermon", 1800],
        ["Benediction", 300],
      ],
      [warn("Benediction")],
    ],
  ])("%s", async (name, items, warnings) => {
    const outcome = await importRunningOrder(fixture(name));
    expect(rows(outcome)).toEqual(items);
    expect(outcome.ok && outcome.result.warnings).toEqual(warnings);
  });

  it("imports the first 150 of 200 titled rows and warns once", async () => {
    const outcome = await importRunningOrder(fixture("running-order-long.xlsx"));
    const items = rows(outcome);
    expect(items).toHaveLength(150);
    expect(items[149]).toEqual(["Item 150", 600]);
    expect(outcome.ok && outcome.result.warnings).toEqual([
      "Only the first 150 items were imported.",
    ]);
  });

  it.each([
    ["sunday_running-order.docx", "running-order.docx", "sunday running order"],
    ["Easter--Vigil.PDF", "running-order.pdf", "Easter Vigil"],
    ["__.pdf", "running-order.pdf", "Imported Programme"],
  ])("names the programme after %s", async (name, bytes, programme) => {
    const outcome = await importRunningOrder(fixture(bytes, name));
    expect(outcome.ok && outcome.result.name).toBe(programme);
  });
});

describe("importRunningOrder failures", () => {
  // A file that says how big it is and counts every read of its bytes.
  const sized = (name: string, size: number, bytes = new Uint8Array(0)) => {
    const arrayBuffer = vi.fn(async () => bytes.slice().buffer);
    return { file: { name, size, arrayBuffer } satisfies RunningOrderFile, arrayBuffer };
  };

  it.each([
    ["service.doc", 10, "Choose a Word (.docx), Excel (.xlsx), or text-based PDF file."],
    ["docx", 10, "Choose a Word (.docx), Excel (.xlsx), or text-based PDF file."],
    ["service.xlsx", 15_728_641, "Choose a file smaller than 15 MB."],
    ["service.PDF", 16_000_000, "Choose a file smaller than 15 MB."],
  ])("%s of %i bytes fails unread: %s", async (name, size, error) => {
    const { file, arrayBuffer } = sized(name, size);
    expect(await importRunningOrder(file)).toEqual({ ok: false, error });
    expect(arrayBuffer).not.toHaveBeenCalled();
  });

  it("reads a file of exactly 15,728,640 bytes", async () => {
    const bytes = bytesOf(`${FIXTURES}/running-order.pdf`);
    const { file, arrayBuffer } = sized("service.pdf", 15_728_640, bytes);
    expect(rows(await importRunningOrder(file))).toHaveLength(4);
    expect(arrayBuffer).toHaveBeenCalledOnce();
  });

  it("refuses a PDF that holds only a picture", async () => {
    expect(await importRunningOrder(fixture("running-order-scan.pdf"))).toEqual({
      ok: false,
      error: "This PDF contains no selectable text. Use the Word or Excel version instead.",
    });
  });

  it("finds no items in a document of headings and clock times", async () => {
    expect(await importRunningOrder(fixture("running-order-none.docx"))).toEqual({
      ok: false,
      error: "No programme items could be found in this document.",
    });
  });

  it("refuses a damaged Word file with the sentence that says so", async () => {
    const bytes = new TextEncoder().encode("PK not a zip");
    expect(await importRunningOrder(new File([bytes], "service.docx"))).toEqual({
      ok: false,
      error: "This file is damaged and cannot be read.",
    });
  });

  it("passes the Word library's own message through for a readable archive it refuses", async () => {
    const archive = officeZip({ "word/other.xml": "<w:document/>" });
    const outcome = await importRunningOrder(
      new File([archive as Uint8Array<ArrayBuffer>], "service.docx"),
    );
    expect(outcome).toEqual({ ok: false, error: expect.stringMatching(/main document part/) });
  });
});
