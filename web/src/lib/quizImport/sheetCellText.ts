// Workbook cells as the question import reads them: texts (shared with every workbook import),
// except in the Seconds and Points columns.
import type { SheetCell } from "../documents/readSheetCells";
import { timeOfDaySeconds } from "../documents/sheetCellText";
import { cleanText, IMPORT_LIMITS } from "./quizImportModel";

export { sheetCellText } from "../documents/sheetCellText";

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

// A Seconds or Points cell as a number, or null when it holds none (blank, words, a date).
// In Seconds a time-formatted cell (0:00:45) counts as its seconds.
export function sheetCellNumber(cell: SheetCell | undefined, timeOfDay: boolean): number | null {
  if (typeof cell === "number") return Number.isFinite(cell) ? cell : null;
  if (cell instanceof Date) return timeOfDay ? timeOfDaySeconds(cell) : null;
  if (typeof cell !== "string") return null;
  const text = cleanText(cell, IMPORT_LIMITS.numberLength);
  return DECIMAL.test(text) ? Number(text) : null;
}
