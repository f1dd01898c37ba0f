// A duration as a running order writes it, in whole seconds, or null when it does not read as
// one: spreadsheet numbers and time cells, unit words ("1 hour 15 minutes", "30 min"), or the
// operator's own forms (minutes, m:ss, h:mm:ss).
import { parseDuration } from "../programmeTime";
import type { SheetCell } from "../documents/readSheetCells";
import { timeOfDaySeconds } from "../documents/sheetCellText";
import { normaliseImportText } from "./importModel";

const unitAmount = (units: string) => new RegExp(`(\\d+(?:\\.\\d+)?)\\s*(?:${units})\\b`);
const HOURS = unitAmount("hours|hour|hrs|hr|h");
const MINUTES = unitAmount("minutes|minute|mins|min|m");
const SECONDS = unitAmount("seconds|second|secs|sec|s");

const amountOf = (match: RegExpMatchArray | null | undefined) => (match ? Number(match[1]) : 0);

export function parseImportDuration(value: SheetCell | undefined): number | null {
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return null;
    // Strictly between 0 and 1 a number is a spreadsheet time (a share of a day), else minutes.
    return Math.round(value > 0 && value < 1 ? value * 86_400 : value * 60);
  }
  // A time-formatted cell arrives as a Date on day 0; any other Date is a day, not a length.
  if (value instanceof Date) return timeOfDaySeconds(value);
  const text = normaliseImportText(value === null || value === undefined ? "" : String(value));
  const lower = text.toLowerCase();
  if (lower === "") return null;
  const [hours, minutes, seconds] = [HOURS, MINUTES, SECONDS].map((unit) => lower.match(unit));
  if (hours || minutes || seconds) {
    return Math.round(amountOf(hours) * 3600 + amountOf(minutes) * 60 + amountOf(seconds));
  }
  return parseDuration(lower);
}
