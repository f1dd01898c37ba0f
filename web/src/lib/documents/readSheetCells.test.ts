import { describe, expect, it } from "vitest";
import { bytesOf } from "../../test/files";
import { readSheetCells } from "./readSheetCells";

describe("readSheetCells", () => {
  it("gives the first sheet's raw values: texts, numbers, booleans and Dates", async () => {
    const read = await readSheetCells(
      bytesOf("src/lib/quizImport/fixtures/quiz-import.xlsx").buffer,
    );
    if (read.kind !== "read") throw new Error(`refused as ${read.cause}`);
    const rows = read.value;
    expect(rows[1]).toEqual([
      "Is the earth round?",
      true,
      false,
      null,
      "A",
      new Date(Date.UTC(1899, 11, 30, 0, 0, 45)),
      200,
    ]);
    expect(rows[2]?.[1]).toEqual(new Date(Date.UTC(2026, 4, 3)));
    expect(rows[4]?.slice(1, 4)).toEqual([3, 7, 1.5]);
  });

  it("refuses what is not a workbook before the library sees it", async () => {
    expect(await readSheetCells(new TextEncoder().encode("PK not a zip").buffer)).toEqual({
      kind: "refused",
      cause: "damaged",
    });
  });
});
