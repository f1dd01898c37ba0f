import { beforeAll, describe, expect, it } from "vitest";
import { loadPdfJs } from "../documents/pdfTestKit";
import { fileFrom } from "../../test/files";
import { importQuizFile } from "./importQuizFile";
import type { QuizImport } from "./quizImportModel";

const FIXTURES = "src/lib/quizImport/fixtures";
const NO_KEY =
  "1 question has no answer key. They were imported for review and cannot be used live until a correct answer is selected.";

const imported = async (file: File): Promise<QuizImport> => {
  const outcome = await importQuizFile(file);
  if (!outcome.ok) throw new Error(outcome.error);
  return outcome.result;
};
const summary = ({ slides }: QuizImport) =>
  slides.map((slide) => [
    slide.prompt,
    slide.options,
    slide.answerConfirmed ? slide.correctIndex : "needs review",
    slide.durationSeconds,
    slide.points,
  ]);

// A file of exactly `size` bytes: the text, then spaces the reader trims away.
const padded = (name: string, text: string, size: number) =>
  new File([text + " ".repeat(size - new TextEncoder().encode(text).length)], name);

async function pdfWith(lines: string[], padding = 0): Promise<File> {
  const { PDFDocument, StandardFonts } = await import("pdf-lib");
  const document = await PDFDocument.create({ updateMetadata: false });
  const font = await document.embedFont(StandardFonts.Helvetica);
  const page = document.addPage([595, 842]);
  lines.forEach((line, i) => page.drawText(line, { x: 42, y: 790 - 18 * i, size: 12, font }));
  // An unreferenced stream makes the file large without adding pages.
  if (padding > 0) document.context.register(document.context.stream(new Uint8Array(padding)));
  return new File([(await document.save()) as Uint8Array<ArrayBuffer>], "deck.pdf");
}

beforeAll(loadPdfJs);

describe("importQuizFile fixtures", () => {
  it.each<[string, unknown[][], string[]]>([
    [
      "quiz-import.csv",
      [
        [
          'Which city, on the Tiber, holds the "Eternal City" name?\nPick one.',
          ["Rome", "Paris"],
          0,
          20,
          200,
        ],
        ['Which word means 5" of rain?', ["Deluge", "Drizzle"], 0, 30, 100],
        ["Which planet is known as the red planet?", ["Venus", "Mars", "Jupiter"], 1, 45, 300],
      ],
      [],
    ],
    [
      "quiz-import.xlsx",
      [
        ["Is the earth round?", ["TRUE", "FALSE"], 0, 45, 200],
        ["When is the fixture game?", ["2026-05-03", "Never"], 0, 20, 100],
        ["Which number is largest?", ["3", "7", "1.5"], 1, 30, 300],
      ],
      [],
    ],
    [
      "quiz-import.docx",
      [
        ["Which city hosts the Colosseum?", ["Rome", "Paris", "Madrid"], 0, 20, 200],
        [
          "Which colour is a clear daytime sky?",
          ["Red", "Blue", "Green", "Gold"],
          "needs review",
          30,
          100,
        ],
      ],
      [NO_KEY, "Introductory text outside numbered questions was ignored."],
    ],
    [
      "quiz-import.pdf",
      [
        ["What is the capital of France?", ["Paris", "Rome"], 0, 30, 150],
        ["Which planet is known as the red planet?", ["Venus", "Mars"], "needs review", 30, 100],
      ],
      [NO_KEY],
    ],
  ])("%s", async (name, slides, warnings) => {
    const result = await imported(fileFrom(`${FIXTURES}/${name}`));
    expect(summary(result)).toEqual(slides);
    expect(result.warnings).toEqual(warnings);
    expect(result.fileName).toBe(name);
    expect(result.slides.map((slide) => slide.title)).toEqual(
      slides.map((_, i) => `Question ${i + 1}`),
    );
  });

  it.each(["koravent-sample-quiz.csv", "koravent-sample-quiz.xlsx"])(
    "the sample %s gives 30 confirmed questions",
    async (name) => {
      const { slides, warnings } = await imported(fileFrom(`public/${name}`));
      expect(slides).toHaveLength(30);
      expect(slides.every((slide) => slide.answerConfirmed && slide.durationSeconds === 30)).toBe(
        true,
      );
      expect(slides[16]).toMatchObject({
        prompt:
          "How many qualities are listed as the fruit of the Spirit in Galatians 5:22\u201323?",
        options: ["7", "8", "9", "12"],
        correctIndex: 2,
        points: 200,
      });
      expect(warnings).toEqual([]);
    },
  );
});

describe("importQuizFile limits and failures", () => {
  const CSV = "Question,Option A,Option B,Correct Answer\nQ?,a,b,A";

  it("accepts a CSV of exactly 2 MB and refuses one byte more", async () => {
    expect((await importQuizFile(padded("deck.csv", CSV, 2_097_152))).ok).toBe(true);
    expect(await importQuizFile(padded("deck.csv", CSV, 2_097_153))).toEqual({
      ok: false,
      error: "The file is larger than the 2 MB safety limit.",
    });
  });

  it.each([
    ["deck.docx", 10_485_761, "The file is larger than the 10 MB safety limit."],
    ["deck.PDF", 10_485_761, "The file is larger than the 10 MB safety limit."],
    ["deck.txt", 3_000_000, "The file is larger than the 2 MB safety limit."],
    ["deck.txt", 10, "Choose an Excel, CSV, Word or text-based PDF file."],
    ["deck", 10, "Choose an Excel, CSV, Word or text-based PDF file."],
    ["deck.csv", 10, "The file is empty."],
  ])("%s of %i bytes → %s", async (name, size, error) => {
    expect(await importQuizFile(new File([" ".repeat(size)], name))).toEqual({ ok: false, error });
  });

  it("reads a 3 MB PDF", async () => {
    const file = await pdfWith(["1. Which sky? A) Red B) Blue Answer: B"], 3_000_000);
    expect(file.size).toBeGreaterThan(3_000_000);
    expect(summary(await imported(file))).toEqual([["Which sky?", ["Red", "Blue"], 1, 30, 100]]);
  });

  it("refuses a PDF without selectable text", async () => {
    expect(await importQuizFile(await pdfWith([]))).toEqual({
      ok: false,
      error: "This PDF contains no selectable text. Use the Word or Excel version instead.",
    });
  });

  it("refuses a damaged file with the sentence that says so", async () => {
    expect(await importQuizFile(new File(["PK not a zip"], "deck.xlsx"))).toEqual({
      ok: false,
      error: "This file is damaged and cannot be read.",
    });
  });

  it("cuts the file name to 120 characters", async () => {
    const name = `${"n".repeat(130)}.csv`;
    expect((await imported(new File([CSV], name))).fileName).toBe("n".repeat(120));
  });
});
