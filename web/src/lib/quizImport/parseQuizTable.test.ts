import { describe, expect, it } from "vitest";
import type { SheetCell } from "../documents/readSheetCells";
import { parseQuizTable } from "./parseQuizTable";

const HEADER = ["Question", "Option A", "Option B", "Option C", "Option D", "Correct Answer"];
const counter = () => {
  let n = 0;
  return () => `id-${++n}`;
};
const parse = (rows: SheetCell[][]) => parseQuizTable(rows, "deck.csv", counter());
const slides = (rows: SheetCell[][]) => {
  const outcome = parse(rows);
  if (!outcome.ok) throw new Error(outcome.error);
  return outcome.result.slides;
};
const error = (rows: SheetCell[][]) => {
  const outcome = parse(rows);
  return outcome.ok ? "imported" : outcome.error;
};

describe("parseQuizTable columns", () => {
  it("matches header names in any case and punctuation", () => {
    const [slide] = slides([
      ["question", "option a", "OPTION B", "correct_answer"],
      ["Q?", "Yes", "No", "B"],
    ]);
    expect(slide).toMatchObject({ id: "id-1", title: "Question 1", options: ["Yes", "No"] });
    expect(slide).toMatchObject({ correctIndex: 1, answerConfirmed: true });
  });

  it.each([
    [["Question", "Option A", "Option B"], "Missing column: Correct Answer."],
    [["Question", "Option A"], "Missing columns: Option B, Correct Answer."],
    [["Correct Answer", "Option B"], "Missing columns: Question, Option A."],
  ])("%j → %s", (header, text) => {
    expect(error([header, ["x"]])).toBe(text);
  });

  it("fails on a file without a non-empty cell", () => {
    expect(error([[], ["", " \u200B"]])).toBe("The file is empty.");
  });

  it("finds the header below blank rows", () => {
    expect(slides([[], ["", ""], HEADER, ["Q?", "a", "b", "", "", "A"]])).toHaveLength(1);
  });
});

describe("parseQuizTable rows", () => {
  const one = (row: SheetCell[]) => slides([HEADER, row])[0]!;

  it.each<[string, SheetCell[], number, string[]]>([
    ["letter in small letters", ["Q", "a", "b", "c", "", "b"], 1, ["a", "b", "c"]],
    ["Option and a letter", ["Q", "a", "b", "c", "d", "Option D"], 3, ["a", "b", "c", "d"]],
    [
      "text of an option in other case",
      ["Q", "Red", "Blue", "Green", "", "GREEN"],
      2,
      ["Red", "Blue", "Green"],
    ],
    ["trailing empty options dropped", ["Q", "a", "b", "", "", "A"], 0, ["a", "b"]],
  ])("%s", (_, row, correctIndex, options) => {
    expect(one(row)).toMatchObject({ correctIndex, options, answerConfirmed: true });
  });

  it.each<[string, SheetCell, string]>([
    ["a string as it is", " Paris ", "Paris"],
    ["a number in shortest form", 0.1, "0.1"],
    ["a whole number", 1200, "1200"],
    ["true", true, "TRUE"],
    ["false", false, "FALSE"],
    ["a date", new Date(Date.UTC(2026, 4, 3)), "2026-05-03"],
    ["a time on day zero", new Date(Date.UTC(1899, 11, 30, 10, 15)), "10:15"],
    ["a time with seconds", new Date(Date.UTC(1904, 0, 1, 0, 0, 45)), "0:00:45"],
    ["invisible marks removed", "\uFEFFA\u200Bb\u0000", "Ab"],
  ])("cell text: %s", (_, cell, text) => {
    expect(one(["Q", cell, "other", "", "", "B"]).options[0]).toBe(text);
  });

  it.each<[string, SheetCell, SheetCell, number, number]>([
    ["blank cells give the defaults", "", null, 30, 100],
    ["numbers are rounded half up", 20.5, 99.5, 21, 100],
    ["numbers are clamped", 2, -5, 5, 0],
    ["and at the top", 9999, 2_000_000, 3600, 1_000_000],
    ["number texts count", " 45 ", "250", 45, 250],
    ["words do not", "soon", "many", 30, 100],
    [
      "a time-formatted Seconds cell is its seconds",
      new Date(Date.UTC(1899, 11, 30, 0, 0, 45)),
      200,
      45,
      200,
    ],
    [
      "a real date is no number",
      new Date(Date.UTC(2026, 4, 3)),
      new Date(Date.UTC(1899, 11, 30, 0, 0, 45)),
      30,
      100,
    ],
  ])("Seconds and Points: %s", (_, seconds, points, durationSeconds, expected) => {
    const [slide] = slides([
      [...HEADER, "Seconds", "Points"],
      ["Q", "a", "b", "", "", "A", seconds, points],
    ]);
    expect(slide).toMatchObject({ durationSeconds, points: expected });
  });

  it("takes 30 seconds and 100 points without those columns", () => {
    expect(one(["Q", "a", "b", "", "", "A"])).toMatchObject({ durationSeconds: 30, points: 100 });
  });
});

describe("parseQuizTable problems", () => {
  it.each<[string, SheetCell[], string]>([
    ["blank question", ["", "a", "b", "", "", "A"], "Row 3: Question is blank."],
    [
      "a gap among the options",
      ["Q", "a", "b", "", "d", "A"],
      "Row 3: provide at least two consecutive options starting at A.",
    ],
    [
      "a single option",
      ["Q", "a", "", "", "", "A"],
      "Row 3: provide at least two consecutive options starting at A.",
    ],
    [
      "an answer naming nothing",
      ["Q", "a", "b", "", "", "Maybe"],
      "Row 3: Correct Answer must be A–F or exactly match an option.",
    ],
    // A letter beyond the row's options is a problem, not a silently dropped row.
    [
      "a letter beyond the options",
      ["Q", "a", "b", "c", "d", "E"],
      "Row 3: Correct Answer must be A–F or exactly match an option.",
    ],
  ])("%s", (_, row, text) => {
    // Row 2 is blank: rows keep their place in the file.
    expect(error([HEADER, [], row])).toBe(text);
  });

  it("lists five problems and counts the rest", () => {
    const bad = Array.from({ length: 7 }, (): SheetCell[] => ["", "a", "b", "", "", "A"]);
    expect(error([HEADER, ["Q", "a", "b", "", "", "A"], ...bad])).toBe(
      [
        "Row 3: Question is blank.",
        "Row 4: Question is blank.",
        "Row 5: Question is blank.",
        "Row 6: Question is blank.",
        "Row 7: Question is blank.",
        "…and 2 more problem(s).",
      ].join("\n"),
    );
  });

  it("fails when only the header has content", () => {
    expect(error([HEADER, [], ["", ""]])).toBe(
      "No valid questions were found below the header row.",
    );
  });

  it("takes 100 questions of 150 and warns once", () => {
    const rows = Array.from({ length: 150 }, (_, i): SheetCell[] => [
      `Q${i}`,
      "a",
      "b",
      "",
      "",
      "A",
    ]);
    const outcome = parse([HEADER, ...rows]);
    expect(outcome.ok && outcome.result.slides.length).toBe(100);
    expect(outcome.ok && outcome.result.warnings).toEqual([
      "Only the first 100 questions were imported.",
    ]);
    expect(outcome.ok && outcome.result.slides[99]!.title).toBe("Question 100");
  });
});
