// What a question import gives the quiz page, its limits, and the cleaning both readers share.
import type { QuizSlide } from "../../stores/quizModel";

export interface QuizImport {
  slides: QuizSlide[];
  warnings: string[];
  fileName: string;
}

export type QuizImportOutcome = { ok: true; result: QuizImport } | { ok: false; error: string };

export const IMPORT_LIMITS = {
  documentBytes: 10_485_760,
  otherBytes: 2_097_152,
  questions: 100,
  fileNameLength: 120,
  headerLength: 80,
  promptLength: 500,
  optionLength: 180,
  numberLength: 30,
  minOptions: 2,
  maxOptions: 6,
  minSeconds: 5,
  maxSeconds: 3600,
  defaultSeconds: 30,
  maxPoints: 1_000_000,
  defaultPoints: 100,
  textLength: 500_000,
} as const;

export const OPTION_LETTERS = "ABCDEF";
export const TOO_MANY_QUESTIONS = "Only the first 100 questions were imported.";

const INVISIBLE = /[\u0000\u200B\uFEFF]/g;

// A cell or piece of text as the deck keeps it: invisible marks gone, trimmed, cut to `limit`.
export const cleanText = (text: string | undefined, limit: number): string =>
  (text ?? "").replace(INVISIBLE, "").trim().slice(0, limit);

// Text read from a Word document or a PDF, before questions are looked for in it.
export const normaliseDocumentText = (text: string): string =>
  text
    .replace(INVISIBLE, "")
    .replace(/\r\n?/g, "\n")
    .replace(/[\t\u00A0]+/g, " ")
    .replace(/ {2,}/g, " ")
    .slice(0, IMPORT_LIMITS.textLength);

// Numbers from a file are rounded half up and kept within the deck's limits.
export const clampRounded = (value: number, min: number, max: number): number =>
  Math.min(max, Math.max(min, Math.floor(value + 0.5)));

// The answer as a letter A to F ("b", "Option B"), or null when it is not one.
export function answerLetterIndex(answer: string): number | null {
  const letter = answer.toUpperCase().replace(/^OPTION */, "");
  return /^[A-F]$/.test(letter) ? OPTION_LETTERS.indexOf(letter) : null;
}

// The first option equal to the answer ignoring letter case (accents count), or -1.
export const optionMatching = (options: readonly string[], answer: string): number =>
  options.findIndex((option) => option.toLowerCase() === answer.toLowerCase());

export const importFileName = (name: string): string => name.slice(0, IMPORT_LIMITS.fileNameLength);

export const questionTitle = (number: number): string => `Question ${number}`;
