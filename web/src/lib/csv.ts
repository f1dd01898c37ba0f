// The one CSV form of every report the interface writes: every cell quoted, inner quotes
// doubled, rows joined with CR LF. A text cell that begins with "=", "+", "-" or "@" gets an
// apostrophe in front, so a spreadsheet never reads it as a formula.
const FORMULA_START = /^[=+\-@]/;

export type CsvCell = string | number;

export const csvCell = (cell: CsvCell): string => {
  const text =
    typeof cell === "number" ? String(cell) : FORMULA_START.test(cell) ? `'${cell}` : cell;
  return `"${text.replace(/"/g, '""')}"`;
};

export const csvText = (rows: readonly (readonly CsvCell[])[]): string =>
  rows.map((row) => row.map(csvCell).join(",")).join("\r\n");
