// The question deck: adding, editing, removing and replacing questions, and reopening one.
import {
  DEFAULT_DURATION_SECONDS,
  DEFAULT_POINTS,
  QUIZ_LIMITS as LIMITS,
  type QuizSlide,
  type QuizState,
} from "./quizModel";
import { cutText, normaliseSlides, wholeWithin } from "./quizNormalise";
import { withoutResults } from "./quizScoring";
import { changed, clearedAnswer, freshGame, type QuizContext, type QuizStep } from "./quizStep";
import { fullTimer } from "./quizTimer";

export type QuizSlideFields = Partial<
  Pick<
    QuizSlide,
    | "title"
    | "prompt"
    | "durationSeconds"
    | "options"
    | "correctIndex"
    | "points"
    | "answerConfirmed"
  >
>;

export function addSlide(state: QuizState, context: QuizContext): QuizStep {
  const count = state.slides.length;
  if (count >= LIMITS.slides) return null;
  const slide: QuizSlide = {
    id: context.newId(),
    title: `Question ${count + 1}`,
    prompt: "",
    durationSeconds: DEFAULT_DURATION_SECONDS,
    options: ["", "", "", ""],
    correctIndex: 0,
    answerConfirmed: true,
    points: DEFAULT_POINTS,
  };
  return changed(state, { slides: [...state.slides, slide] });
}

function editedSlide(slide: QuizSlide, fields: QuizSlideFields): QuizSlide {
  const options = Array.isArray(fields.options)
    ? fields.options.slice(0, LIMITS.options).map((option) => cutText(option, LIMITS.optionLength))
    : slide.options;
  return {
    ...slide,
    title: cutText(fields.title, LIMITS.titleLength) || slide.title,
    prompt: cutText(fields.prompt, LIMITS.promptLength, slide.prompt),
    durationSeconds: wholeWithin(
      fields.durationSeconds,
      LIMITS.minDurationSeconds,
      LIMITS.maxDurationSeconds,
      slide.durationSeconds,
    ),
    options,
    correctIndex: wholeWithin(
      fields.correctIndex ?? slide.correctIndex,
      0,
      Math.max(0, options.length - 1),
      slide.correctIndex,
    ),
    points: wholeWithin(fields.points, 0, LIMITS.maxPoints, slide.points),
    answerConfirmed:
      typeof fields.answerConfirmed === "boolean" ? fields.answerConfirmed : slide.answerConfirmed,
  };
}

export function updateSlide(state: QuizState, id: string, fields: QuizSlideFields): QuizStep {
  const position = state.slides.findIndex((slide) => slide.id === id);
  if (position < 0) return null;
  const slides = state.slides.map((slide, index) =>
    index === position ? editedSlide(slide, fields) : slide,
  );
  const next = { ...state, slides };
  // A countdown that has not begun always shows the question's current full time.
  const timer =
    position === state.currentIndex && !state.timer.started ? fullTimer(next) : state.timer;
  return changed(next, { timer });
}

export function removeSlide(state: QuizState, id: string): QuizStep {
  if (!state.slides.some((slide) => slide.id === id)) return null;
  const slides = state.slides.filter((slide) => slide.id !== id);
  const next = {
    ...state,
    slides,
    currentIndex: Math.min(state.currentIndex, Math.max(0, slides.length - 1)),
  };
  return changed(next, { timer: fullTimer(next), ...clearedAnswer });
}

const backToSetup = {
  audienceView: "question",
  phase: "setup",
  sessionStartedAt: null,
} satisfies Partial<QuizState>;

export function replaceSlides(
  state: QuizState,
  slides: readonly QuizSlide[],
  name: string,
): QuizStep {
  const deck = normaliseSlides(slides);
  if (deck.length === 0) return null;
  const next = { ...state, slides: deck, name: cutText(name, LIMITS.nameLength) || state.name };
  return changed(next, { ...freshGame(next), ...backToSetup, gameEnded: false });
}

export function clearSlides(state: QuizState): QuizStep {
  const next = { ...state, slides: [] };
  return {
    ...changed(next, { ...freshGame(next), ...backToSetup }),
    activity: {
      action: "Question deck deleted",
      detail: `All questions were removed from ${state.name}.`,
    },
  };
}

export function reopenQuestion(state: QuizState, slideId: string): QuizStep {
  if (!state.slides.some((slide) => slide.id === slideId)) return null;
  const removed = state.results.filter((result) => result.slideId === slideId);
  return changed(state, {
    usedSlideIds: state.usedSlideIds.filter((id) => id !== slideId),
    results: state.results.filter((result) => result.slideId !== slideId),
    participants: withoutResults(state, removed),
  });
}
