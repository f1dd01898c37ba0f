// Rows of cells from CSV text. A double quote opens a quoted cell only at the start of a cell;
// anywhere else it is an ordinary character, so one stray quote in a text cannot swallow the
// rows that follow it.
export type CsvRowsOutcome = { ok: true; rows: string[][] } | { ok: false; error: string };

export const UNFINISHED_QUOTE = "The CSV contains an unfinished quoted cell.";

export function readCsvRows(text: string): CsvRowsOutcome {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let cellStarted = false;
  let quoted = false;

  const endCell = () => {
    row.push(cell);
    cell = "";
    cellStarted = false;
  };
  const endRow = () => {
    cell = cell.replace(/\r$/, "");
    endCell();
    rows.push(row);
    row = [];
  };

  for (let i = 0; i < text.length; i += 1) {
    const char = text[i]!;
    if (quoted) {
      if (char !== '"') cell += char;
      else if (text[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else quoted = false;
      continue;
    }
    if (char === '"' && !cellStarted) {
      quoted = true;
      cellStarted = true;
    } else if (char === ",") endCell();
    else if (char === "\n") endRow();
    else {
      cell += char;
      cellStarted = true;
    }
  }
  if (quoted) return { ok: false, error: UNFINISHED_QUOTE };
  if (cellStarted || row.length > 0) endRow();
  return { ok: true, rows };
}
