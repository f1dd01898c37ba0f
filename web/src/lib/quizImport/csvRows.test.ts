import { describe, expect, it } from "vitest";
import { readCsvRows, UNFINISHED_QUOTE } from "./csvRows";

describe("readCsvRows", () => {
  it.each([
    [
      "plain rows, CR LF ends",
      "a,b\r\nc,d\r\n",
      [
        ["a", "b"],
        ["c", "d"],
      ],
    ],
    ["text after the last line feed is a last row", "a,b\nc", [["a", "b"], ["c"]]],
    ["empty cells and an empty line", "a,,\n\nb", [["a", "", ""], [""], ["b"]]],
    [
      "a quoted cell holds a comma, a doubled quote and a line break",
      '"x, ""y""\nz",next\n',
      [['x, "y"\nz', "next"]],
    ],
    // A quote inside a cell is an ordinary character and does not swallow the next rows.
    [
      "a stray quote mid-cell",
      'Say 5" now,b\nc,d\n',
      [
        ['Say 5" now', "b"],
        ["c", "d"],
      ],
    ],
    ["text after a closing quote stays in the cell", '"ab"cd,e', [["abcd", "e"]]],
    ["a quoted last cell before CR LF", 'a,"b"\r\nc', [["a", "b"], ["c"]]],
  ])("%s", (_, text, rows) => {
    expect(readCsvRows(text)).toEqual({ ok: true, rows });
  });

  it("refuses an opening quote that never closes", () => {
    expect(readCsvRows('a,"open\nb,c\n')).toEqual({ ok: false, error: UNFINISHED_QUOTE });
  });
});
