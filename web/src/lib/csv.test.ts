import { describe, expect, it } from "vitest";
import { csvCell, csvText } from "./csv";

describe("csvCell", () => {
  it.each([
    ["plain", '"plain"'],
    ['Say "hi"', '"Say ""hi"""'],
    ["=SUM(A1)", '"\'=SUM(A1)"'],
    ["+1", '"\'+1"'],
    ["-30", '"\'-30"'],
    ["@home", '"\'@home"'],
    ["", '""'],
    ["line\nbreak, comma", '"line\nbreak, comma"'],
    [0, '"0"'],
    [-30, '"-30"'],
  ] as const)("%j → %s", (cell, expected) => expect(csvCell(cell)).toBe(expected));
});

describe("csvText", () => {
  it("joins cells with commas and rows with CR LF, without a final line end", () => {
    expect(csvText([["a", 1], ["b"]])).toBe('"a","1"\r\n"b"');
  });
});
