import { describe, expect, it } from "vitest";
import { boundedSheetXml, SHEET_TAG_LIMIT, SHEET_TEXT_LIMIT } from "./sheetXmlBounds";

const cell = (text: string) => `<c t="inlineStr"><is><t>${text}</t></is></c>`;

describe("bounding a workbook's XML pieces", () => {
  it("leaves a real sheet as it is", () => {
    const xml = `<sheetData><row r="1">${cell("Q &amp; A")}${cell("x".repeat(SHEET_TEXT_LIMIT))}</row></sheetData>`;
    expect(boundedSheetXml(xml)).toBe(xml);
  });

  it.each([
    ["a long text", "A".repeat(SHEET_TEXT_LIMIT + 5), "A".repeat(SHEET_TEXT_LIMIT)],
    [
      "a reference that would be cut in half",
      "A".repeat(SHEET_TEXT_LIMIT - 3) + "&amp;" + "B".repeat(10),
      "A".repeat(SHEET_TEXT_LIMIT - 3),
    ],
    ["text with > in it", ">".repeat(SHEET_TEXT_LIMIT * 3), ">".repeat(SHEET_TEXT_LIMIT)],
  ])("cuts %s to Excel's cell limit", (_, text, kept) => {
    expect(boundedSheetXml(cell(text))).toBe(cell(kept));
  });

  it("refuses a tag no spreadsheet program writes", () => {
    expect(boundedSheetXml(`<c r="${"A".repeat(SHEET_TAG_LIMIT)}"/>`)).toBeNull();
    expect(boundedSheetXml(`<sheetData>${"<".repeat(SHEET_TAG_LIMIT * 2)}`)).toBeNull();
  });
});
