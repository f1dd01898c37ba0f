// Questions from the text of a Word document or PDF: numbered questions, choices on their own
// lines or labelled A to F, optional answer, time and points markers.
import { randomUuid } from "../randomId";
import type { QuizSlide } from "../../stores/quizModel";
import {
  answerLetterIndex,
  importFileName,
  IMPORT_LIMITS,
  normaliseDocumentText,
  OPTION_LETTERS,
  optionMatching,
  questionTitle,
  TOO_MANY_QUESTIONS,
  type QuizImportOutcome,
} from "./quizImportModel";
import {
  isAnswerLine,
  paragraphsOf,
  readQuestionBlock,
  type TextQuestion,
} from "./textQuestionBlock";

export const NO_QUESTIONS_RECOGNISED =
  "No complete questions were recognised. Number each question and place each choice on its own line; A–F labels are optional.";
const INTRO_IGNORED = "Introductory text outside numbered questions was ignored.";
const NO_KEY_NOTE =
  "They were imported for review and cannot be used live until a correct answer is selected.";
const LISTED_NUMBERS = 8;
// An unnumbered question before question 2: a prompt, four choices and an answer line.
const UNNUMBERED_PARAGRAPHS = 6;

const MARKER = /^[ \t]*(?:question[ \t]+)?(\d{1,3})[.):-]+[ \t]+/gim;

interface NumberedBlock {
  number: number;
  text: string;
}

function numberedBlocks(text: string): { intro: string; blocks: NumberedBlock[] } {
  const markers = [...text.matchAll(MARKER)];
  const blocks = markers.map((marker, i) => ({
    number: Number(marker[1]),
    text: text.slice(marker.index + marker[0].length, markers[i + 1]?.index ?? text.length),
  }));
  return { intro: text.slice(0, markers[0]?.index ?? text.length), blocks };
}

// The text before the first number: six paragraphs ending with an answer line, at position 5
// or later, are question 1; every other paragraph there is ignored.
function introQuestion(intro: string): { block: NumberedBlock | null; ignored: boolean } {
  const paragraphs = paragraphsOf(intro);
  const answerAt = paragraphs.findIndex(isAnswerLine);
  if (answerAt < UNNUMBERED_PARAGRAPHS - 1) return { block: null, ignored: paragraphs.length > 0 };
  const start = answerAt - (UNNUMBERED_PARAGRAPHS - 1);
  return {
    block: { number: 1, text: paragraphs.slice(start, answerAt + 1).join("\n\n") },
    ignored: start > 0,
  };
}

// The index of the kept option the answer names. A letter names the option that carried that
// label in the file, so "D" over A, B and D is the third kept option; a letter that names no
// kept option gives no key.
function answerIndex(question: TextQuestion, kept: TextQuestion["options"]): number {
  if (question.answer === null) return -1;
  const letter = answerLetterIndex(question.answer);
  if (letter !== null) return kept.findIndex((option) => option.letter === OPTION_LETTERS[letter]);
  return optionMatching(
    kept.map((option) => option.text),
    question.answer,
  );
}

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

export function parseQuizText(
  rawText: string,
  fileName: string,
  newId: () => string = randomUuid,
): QuizImportOutcome {
  const text = normaliseDocumentText(rawText);
  const { intro, blocks } = numberedBlocks(text);
  const introResult = blocks.length > 0 ? introQuestion(intro) : { block: null, ignored: false };
  const read = [...(introResult.block ? [introResult.block] : []), ...blocks]
    .map((block) => ({ number: block.number, question: readQuestionBlock(block.text) }))
    .filter(
      (entry): entry is { number: number; question: TextQuestion } => entry.question !== null,
    );

  const slides: QuizSlide[] = [];
  const incomplete: number[] = [];
  for (const { number, question } of read.slice(0, IMPORT_LIMITS.questions)) {
    const kept = question.options.filter((option) => option.text !== "");
    if (question.prompt === "" || kept.length < IMPORT_LIMITS.minOptions) {
      incomplete.push(number);
      continue;
    }
    const correctIndex = answerIndex(question, kept);
    slides.push({
      id: newId(),
      title: questionTitle(slides.length + 1),
      prompt: question.prompt,
      durationSeconds: question.durationSeconds,
      options: kept.map((option) => option.text),
      correctIndex: Math.max(0, correctIndex),
      answerConfirmed: correctIndex >= 0,
      points: question.points,
    });
  }
  if (slides.length === 0) return { ok: false, error: NO_QUESTIONS_RECOGNISED };

  const warnings: string[] = [];
  if (read.length > IMPORT_LIMITS.questions) warnings.push(TOO_MANY_QUESTIONS);
  if (incomplete.length > 0) {
    const n = incomplete.length;
    const numbers =
      incomplete.slice(0, LISTED_NUMBERS).join(", ") + (n > LISTED_NUMBERS ? ", …" : "");
    warnings.push(
      `${n} ${plural(n, "incomplete question was", "incomplete questions were")} skipped (${numbers}).`,
    );
  }
  const unkeyed = slides.filter((slide) => !slide.answerConfirmed).length;
  if (unkeyed > 0) {
    warnings.push(
      `${unkeyed} ${plural(unkeyed, "question has", "questions have")} no answer key. ${NO_KEY_NOTE}`,
    );
  }
  if (introResult.ignored) warnings.push(INTRO_IGNORED);
  return { ok: true, result: { slides, warnings, fileName: importFileName(fileName) } };
}
