// Workbook cells as text. The shared workbook reader gives raw values; a Date there is either a
// time of day (a cell formatted as a time sits on day 0 of the workbook's date system) or a day.
import type { SheetCell } from "./readSheetCells";

const DAY_MS = 86_400_000;
// Day 0 of the 1900 and the 1904 date systems: a cell there holds a time of day only.
const DAY_ZERO = [Date.UTC(1899, 11, 30), Date.UTC(1904, 0, 1)];

// The whole seconds of a time-of-day cell, or null for a Date that carries a real day.
export function timeOfDaySeconds(date: Date): number | null {
  const time = date.getTime();
  const day = DAY_ZERO.find((start) => time >= start && time < start + DAY_MS);
  return day === undefined ? null : Math.round((time - day) / 1000);
}

const pad = (value: number) => String(value).padStart(2, "0");

// H:MM (H:MM:SS when there are seconds) for a time of day, else YYYY-MM-DD.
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
