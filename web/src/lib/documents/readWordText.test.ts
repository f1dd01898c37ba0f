// A long plain Word document, written as Word writes its paragraphs: its XML is far over the
// 4 MiB that once refused it, and its text over the 500,000 characters the imports keep. Both
// imports read it, from text cut at that limit.
import { beforeAll, describe, expect, it, vi } from "vitest";
import { unzipSync } from "fflate";
import { officeZip, wordParagraph, wordParts } from "../../test/officeZip";
import { importQuizFile } from "../quizImport/importQuizFile";
import { normaliseDocumentText } from "../quizImport/quizImportModel";
import { importRunningOrder } from "../runningOrderImport/importRunningOrder";
import { readWordText, WORD_XML_LIMIT } from "./readWordText";
import { WORD_TEXT_LIMIT } from "./wordTextCut";

// What reaches the converter.
const reached = vi.hoisted(() => [] as Uint8Array[]);
vi.mock("mammoth", async (importOriginal) => {
  const real = ((await importOriginal()) as { default: typeof import("mammoth") }).default;
  const extractRawText: typeof real.extractRawText = (input) => {
    reached.push(new Uint8Array((input as { arrayBuffer: ArrayBuffer }).arrayBuffer));
    return real.extractRawText(input);
  };
  return { default: { ...real, extractRawText } };
});

const MB = 1024 * 1024;
const QUESTIONS = 5000;
const lines = Array.from({ length: QUESTIONS }, (_, index) => {
  const n = index + 1;
  return [
    `${n}. Which of these sentences about the reading from chapter ${n} is the one the speaker quoted?`,
    `A) The first sentence of chapter ${n}, read at the opening`,
    `B) The closing sentence of chapter ${n}, read at the end`,
    `Answer: ${n % 2 === 0 ? "A" : "B"}`,
  ];
}).flat();
// The converter's raw text of the whole document: every paragraph followed by a blank line.
const wholeText = lines.map((line) => `${line}\n\n`).join("");

let document: Uint8Array;
let documentXml: number;
beforeAll(() => {
  const parts = wordParts(lines, wordParagraph);
  documentXml = new TextEncoder().encode(parts["word/document.xml"] as string).length;
  document = officeZip(parts);
}, 60_000);

const fileOf = (name: string) => new File([document as Uint8Array<ArrayBuffer>], name);

describe("a long plain Word document", () => {
  it("is over 4 MiB of XML and 500,000 characters of text, in a file under 10 MB", () => {
    expect(documentXml).toBeGreaterThan(4 * MB);
    expect(wholeText.replace(/\s/g, "").length).toBeGreaterThan(WORD_TEXT_LIMIT);
    expect(document.length).toBeLessThan(10_485_760);
  });

  it("reaches the converter cut just past the text the imports keep", async () => {
    reached.length = 0;
    const read = await readWordText(document.slice().buffer);
    if (read.kind !== "read") throw new Error(read.cause);
    // The same first 500,000 characters as the whole document's, and not much more.
    expect(normaliseDocumentText(read.value.text)).toBe(normaliseDocumentText(wholeText));
    expect(read.value.text.length).toBeLessThan(wholeText.length * 0.75);
    expect(read.value.messages).toEqual([]);
    const kept = unzipSync(reached[0]!)["word/document.xml"]!;
    expect(kept.length).toBeLessThan(Math.min(documentXml * 0.75, WORD_XML_LIMIT));
  }, 60_000);

  it("imports its first 100 questions into the quiz", async () => {
    const outcome = await importQuizFile(fileOf("long-quiz.docx"));
    if (!outcome.ok) throw new Error(outcome.error);
    expect(outcome.result.slides).toHaveLength(100);
    expect(outcome.result.slides[99]).toMatchObject({
      prompt:
        "Which of these sentences about the reading from chapter 100 is the one the speaker quoted?",
      correctIndex: 0,
      answerConfirmed: true,
    });
    expect(outcome.result.warnings).toEqual(["Only the first 100 questions were imported."]);
  }, 60_000);

  it("imports its first 150 lines as a running order", async () => {
    const outcome = await importRunningOrder(fileOf("long-order.docx"));
    if (!outcome.ok) throw new Error(outcome.error);
    expect(outcome.result.items).toHaveLength(150);
    expect(outcome.result.items[4]!.title).toBe(
      "Which of these sentences about the reading from chapter 2 is the one the speaker quoted?",
    );
    // Every line wants a duration: their warnings fill the eight kept.
    expect(outcome.result.items[149]!.title).toBe(
      "A) The first sentence of chapter 38, read at the opening",
    );
    expect(outcome.result.warnings).toHaveLength(8);
  }, 60_000);
});
