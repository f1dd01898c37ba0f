// The deck editor's fixed time and points choices, and the option edits it makes.
import type { QuizSlide, QuizSlideFields } from "../stores/quizStore";

export const TIME_CHOICES = [15, 20, 30, 45, 60, 90, 120] as const;
export const POINTS_CHOICES = [100, 200, 300, 500, 1000, 2000, 5000] as const;

// The fixed choices, with a question's own value added in order when it is none of them (an
// imported 25 s), so the selector shows the value the question really has.
export function choicesWith(fixed: readonly number[], value: number): number[] {
  return fixed.includes(value) ? [...fixed] : [...fixed, value].sort((a, b) => a - b);
}

// Removing an option keeps the answer on the same option; removing the correct one keeps the
// index within the list and asks for the answer again.
export function withoutOption(slide: QuizSlide, index: number): QuizSlideFields {
  const options = slide.options.filter((_, position) => position !== index);
  if (index === slide.correctIndex)
    return {
      options,
      correctIndex: Math.min(slide.correctIndex, options.length - 1),
      answerConfirmed: false,
    };
  return {
    options,
    correctIndex: index < slide.correctIndex ? slide.correctIndex - 1 : slide.correctIndex,
  };
}
