// The running order in the rows of a workbook's first sheet: a header row names the title,
// duration and notes columns; without one the first column holds the titles from the first row.
import type { SheetCell } from "../documents/readSheetCells";
import { sheetCellText } from "../documents/sheetCellText";
import {
  IMPORT_LIMITS,
  normaliseImportText,
  setDurationWarning,
  untitledRowWarning,
  type ImportedItem,
} from "./importModel";
import { parseImportDuration } from "./parseImportDuration";

const TITLE_WORDS = [
  "activity",
  "item",
  "programme item",
  "program item",
  "segment",
  "title",
  "event",
];
// "time" is often the start time beside a real duration column, so it serves only alone.
const DURATION_WORDS = ["duration", "minutes", "mins", "allocated time", "length"];
const TIME_WORD = "time";
const NOTES_WORDS = ["notes", "description", "details", "comment"];

const cellText = (cell: SheetCell | undefined) => normaliseImportText(sheetCellText(cell));
const headerText = (cell: SheetCell | undefined) => cellText(cell).toLowerCase();

interface Columns {
  title: number;
  duration: number | undefined;
  notes: number | undefined;
}

function columnsOf(header: readonly SheetCell[]): Columns {
  const words = header.map(headerText);
  const first = (accepted: readonly string[]) => {
    const index = words.findIndex((word) => accepted.includes(word));
    return index < 0 ? undefined : index;
  };
  return {
    title: first(TITLE_WORDS) ?? 0,
    duration: first(DURATION_WORDS) ?? first([TIME_WORD]),
    notes: first(NOTES_WORDS),
  };
}

const isHeaderRow = (row: readonly SheetCell[]) =>
  row.some((cell) => {
    const word = headerText(cell);
    return TITLE_WORDS.includes(word) || DURATION_WORDS.includes(word) || word === TIME_WORD;
  });

const isEmptyRow = (row: readonly SheetCell[]) => row.every((cell) => cellText(cell) === "");

export function readRunningOrderSheet(
  rows: readonly (readonly SheetCell[])[],
  warnings: string[],
): ImportedItem[] {
  if (rows.length === 0) return [];
  const headerIndex = rows.findIndex(isHeaderRow);
  const columns = columnsOf(rows[Math.max(headerIndex, 0)]!);
  const items: ImportedItem[] = [];
  // Without a header row (-1) the data starts with the first row.
  for (let index = headerIndex + 1; index < rows.length; index += 1) {
    const row = rows[index]!;
    const title = cellText(row[columns.title]);
    if (title === "") {
      // Row numbers are the sheet's own: the reader keeps every row from the first.
      if (!isEmptyRow(row)) warnings.push(untitledRowWarning(index + 1));
      continue;
    }
    const duration =
      columns.duration === undefined ? null : parseImportDuration(row[columns.duration]);
    if (duration === null) warnings.push(setDurationWarning(title));
    items.push({
      title,
      durationSeconds: duration ?? IMPORT_LIMITS.fallbackSeconds,
      notes: columns.notes === undefined ? "" : cellText(row[columns.notes]),
    });
  }
  return items;
}
