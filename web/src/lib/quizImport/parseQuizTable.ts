// Questions from a table with named columns: the rows of a CSV file or of a workbook's first
// sheet. Every row either becomes a question or names its problem; nothing vanishes.
import type { SheetCell } from "../documents/readSheetCells";
import { randomUuid } from "../randomId";
import type { QuizSlide } from "../../stores/quizModel";
import {
  answerLetterIndex,
  clampRounded,
  cleanText,
  IMPORT_LIMITS,
  importFileName,
  optionMatching,
  questionTitle,
  TOO_MANY_QUESTIONS,
  type QuizImportOutcome,
} from "./quizImportModel";
import { sheetCellNumber, sheetCellText } from "./sheetCellText";

type Row = readonly (SheetCell | undefined)[];

const REQUIRED = ["Question", "Option A", "Option B", "Correct Answer"] as const;
const OPTION_COLUMNS = ["Option A", "Option B", "Option C", "Option D", "Option E", "Option F"];
const SHOWN_PROBLEMS = 5;

// Correct Answer, correct_answer and CORRECT-ANSWER name the same column.
const columnKey = (name: string) => name.toLowerCase().replace(/[^a-z0-9]/g, "");

const isBlankRow = (row: Row) =>
  row.every((cell) => cleanText(sheetCellText(cell), IMPORT_LIMITS.headerLength) === "");

export function parseQuizTable(
  rows: readonly Row[],
  fileName: string,
  newId: () => string = randomUuid,
): QuizImportOutcome {
  const headerAt = rows.findIndex((row) => !isBlankRow(row));
  if (headerAt < 0) return { ok: false, error: "The file is empty." };
  const header = rows[headerAt]!.map((cell) =>
    columnKey(cleanText(sheetCellText(cell), IMPORT_LIMITS.headerLength)),
  );
  const column = (name: string) => {
    const index = header.indexOf(columnKey(name));
    return index < 0 ? undefined : index;
  };
  const missing = REQUIRED.filter((name) => column(name) === undefined);
  if (missing.length > 0) {
    const noun = missing.length === 1 ? "column" : "columns";
    return { ok: false, error: `Missing ${noun}: ${missing.join(", ")}.` };
  }

  const seconds = column("Seconds");
  const points = column("Points");
  const slides: QuizSlide[] = [];
  const problems: string[] = [];
  const warnings: string[] = [];
  for (let at = headerAt + 1; at < rows.length; at += 1) {
    const row = rows[at]!;
    if (isBlankRow(row)) continue;
    if (slides.length === IMPORT_LIMITS.questions) {
      warnings.push(TOO_MANY_QUESTIONS);
      break;
    }
    const text = (index: number | undefined, limit: number) =>
      index === undefined ? "" : cleanText(sheetCellText(row[index]), limit);
    const number = (index: number | undefined, timeOfDay: boolean) =>
      index === undefined ? null : sheetCellNumber(row[index], timeOfDay);

    const rowNumber = at + 1;
    const prompt = text(column("Question"), IMPORT_LIMITS.promptLength);
    const options = OPTION_COLUMNS.map((name) => text(column(name), IMPORT_LIMITS.optionLength));
    while (options.length > IMPORT_LIMITS.minOptions && options.at(-1) === "") options.pop();
    const answer = text(column("Correct Answer"), IMPORT_LIMITS.optionLength);
    const letter = answerLetterIndex(answer);
    // A letter counts only when it names one of this row's options (E with four does not).
    const correctIndex =
      letter === null ? optionMatching(options, answer) : letter < options.length ? letter : -1;

    const rowProblems = [
      prompt === "" && `Row ${rowNumber}: Question is blank.`,
      options.includes("") &&
        `Row ${rowNumber}: provide at least two consecutive options starting at A.`,
      correctIndex < 0 &&
        `Row ${rowNumber}: Correct Answer must be A–F or exactly match an option.`,
    ].filter((problem): problem is string => problem !== false);
    if (rowProblems.length > 0) {
      problems.push(...rowProblems);
      continue;
    }
    const secondsValue = number(seconds, true);
    const pointsValue = number(points, false);
    slides.push({
      id: newId(),
      title: questionTitle(slides.length + 1),
      prompt,
      durationSeconds:
        secondsValue === null
          ? IMPORT_LIMITS.defaultSeconds
          : clampRounded(secondsValue, IMPORT_LIMITS.minSeconds, IMPORT_LIMITS.maxSeconds),
      options,
      correctIndex,
      answerConfirmed: true,
      points:
        pointsValue === null
          ? IMPORT_LIMITS.defaultPoints
          : clampRounded(pointsValue, 0, IMPORT_LIMITS.maxPoints),
    });
  }

  if (problems.length > 0) {
    const shown = problems.slice(0, SHOWN_PROBLEMS);
    const more = problems.length - SHOWN_PROBLEMS;
    if (more > 0) shown.push(`…and ${more} more problem(s).`);
    return { ok: false, error: shown.join("\n") };
  }
  if (slides.length === 0) {
    return { ok: false, error: "No valid questions were found below the header row." };
  }
  return {
    ok: true,
    result: { slides, warnings, fileName: importFileName(fileName) },
  };
}
