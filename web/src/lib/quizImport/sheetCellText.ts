// Workbook cells as the question import reads them. The shared workbook reader gives raw
// values; a quiz wants texts, except in the Seconds and Points columns.
import type { SheetCell } from "../documents/readSheetCells";
import { cleanText, IMPORT_LIMITS } from "./quizImportModel";

const DAY_MS = 86_400_000;
// Day 0 of the 1900 and the 1904 date systems: a cell there holds a time of day only.
const DAY_ZERO = [Date.UTC(1899, 11, 30), Date.UTC(1904, 0, 1)];

// The whole seconds of a time-of-day cell, or null for a Date that carries a real day.
function timeOfDaySeconds(date: Date): number | null {
  const time = date.getTime();
  const day = DAY_ZERO.find((start) => time >= start && time < start + DAY_MS);
  return day === undefined ? null : Math.round((time - day) / 1000);
}

const pad = (value: number) => String(value).padStart(2, "0");

function dateText(date: Date): string {
  const seconds = timeOfDaySeconds(date);
  if (seconds === null) {
    return `${date.getUTCFullYear()}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
  }
  const clock = `${Math.floor(seconds / 3600)}:${pad(Math.floor(seconds / 60) % 60)}`;
  return seconds % 60 === 0 ? clock : `${clock}:${pad(seconds % 60)}`;
}

export function sheetCellText(cell: SheetCell | undefined): string {
  if (cell === null || cell === undefined) return "";
  if (typeof cell === "string") return cell;
  if (typeof cell === "number") return String(cell);
  if (typeof cell === "boolean") return cell ? "TRUE" : "FALSE";
  return dateText(cell);
}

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
