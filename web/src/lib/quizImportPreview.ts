// What the import confirmation shows of a read file: its first ten questions with their keys,
// how many more there are, and the deck name the file gives.
import { optionLabel } from "../stores/quizStore";
import type { QuizImport } from "./quizImport";

export const PREVIEW_QUESTIONS = 10;

export interface PreviewQuestion {
  id: string;
  heading: string;
  // "B — Paris", or null when the key needs review.
  correct: string | null;
  points: string;
}

export function previewQuestions(deck: QuizImport): PreviewQuestion[] {
  return deck.slides.slice(0, PREVIEW_QUESTIONS).map((slide, index) => ({
    id: slide.id,
    heading: `${index + 1}. ${slide.prompt}`,
    correct: slide.answerConfirmed
      ? `${optionLabel(slide.correctIndex)} — ${slide.options[slide.correctIndex] ?? ""}`
      : null,
    points: `${slide.points} pts`,
  }));
}

export const moreQuestions = (deck: QuizImport): number =>
  Math.max(0, deck.slides.length - PREVIEW_QUESTIONS);

// The quiz is named after the file, without the extension of an accepted type.
export const deckName = (fileName: string): string =>
  fileName.replace(/\.(xlsx|csv|docx|pdf)$/i, "");
