// Playing a question: choosing it, its countdown, the answer from selection to reveal, passing a
// missed question on, and undoing the last result.
import {
  activeParticipant,
  currentSlide,
  optionLabel,
  type QuizResult,
  type QuizState,
} from "./quizModel";
import { awardedPoints, withoutResults } from "./quizScoring";
import { changed, clearedAnswer, randomIndex, type QuizContext, type QuizStep } from "./quizStep";
import { fullTimer, pausedTimer, runningTimer } from "./quizTimer";

const usedQuestionCount = (state: QuizState) =>
  state.slides.filter((slide) => state.usedSlideIds.includes(slide.id)).length;

export function select(state: QuizState, index: number): QuizStep {
  if (state.gameEnded || !Number.isFinite(index)) return null;
  const count = state.participants.length;
  const currentIndex = Math.min(
    Math.max(0, Math.round(index)),
    Math.max(0, state.slides.length - 1),
  );
  const next = { ...state, currentIndex };
  const activeParticipantId =
    state.format === "rotation"
      ? state.participants[currentIndex % count]!.id
      : state.format === "random"
        ? state.participants[usedQuestionCount(state) % count]!.id
        : state.activeParticipantId;
  return changed(next, {
    timer: fullTimer(next),
    activeParticipantId,
    ...clearedAnswer,
    audienceView: "question",
  });
}

export const previous = (state: QuizState): QuizStep => select(state, state.currentIndex - 1);
export const next = (state: QuizState): QuizStep => select(state, state.currentIndex + 1);

export function selectRandomUnused(state: QuizState, context: QuizContext): QuizStep {
  const unused = state.slides.flatMap((slide, index) =>
    state.usedSlideIds.includes(slide.id) ? [] : [index],
  );
  if (unused.length === 0) return null;
  return select(state, unused[randomIndex(context, unused.length)]!);
}

export function start(state: QuizState, context: QuizContext): QuizStep {
  if (state.slides.length === 0 || state.gameEnded) return null;
  return changed(state, { timer: runningTimer(state, context.now) });
}

export function pause(state: QuizState, context: QuizContext): QuizStep {
  if (state.timer.endsAt === null) return null;
  return changed(state, { timer: pausedTimer(state.timer, context.now) });
}

export const reset = (state: QuizState): QuizStep => changed(state, { timer: fullTimer(state) });

export function selectAnswer(state: QuizState, index: number): QuizStep {
  const slide = currentSlide(state);
  if (
    slide === undefined ||
    state.gameEnded ||
    state.answerLocked ||
    state.answerRevealed ||
    !Number.isInteger(index) ||
    index < 0 ||
    index >= slide.options.length
  )
    return null;
  return changed(state, { selectedAnswer: index });
}

export function clearAnswer(state: QuizState): QuizStep {
  if (state.answerLocked || state.answerRevealed) return null;
  return changed(state, { selectedAnswer: null });
}

export function lockAnswer(state: QuizState, context: QuizContext): QuizStep {
  if (state.gameEnded || state.selectedAnswer === null || state.answerLocked) return null;
  return changed(state, { answerLocked: true, timer: pausedTimer(state.timer, context.now) });
}

export function revealAnswer(state: QuizState, context: QuizContext): QuizStep {
  const slide = currentSlide(state);
  const participant = activeParticipant(state);
  if (
    slide === undefined ||
    participant === undefined ||
    state.gameEnded ||
    !state.answerLocked ||
    state.answerRevealed ||
    state.selectedAnswer === null
  )
    return null;
  const selected = state.selectedAnswer;
  const correct = selected === slide.correctIndex;
  const points = awardedPoints(state, slide, correct);
  const questionNumber = state.currentIndex + 1;
  const result: QuizResult = {
    id: context.newId(),
    slideId: slide.id,
    participantId: participant.id,
    participantName: participant.name,
    questionNumber,
    correct,
    bonus: state.bonusAttempt,
    pointsAwarded: points,
    createdAt: context.now,
    questionPrompt: slide.prompt || slide.title,
    selectedLabel: optionLabel(selected),
    correctLabel: optionLabel(slide.correctIndex),
    selectedText: slide.options[selected] || "—",
    correctText: slide.options[slide.correctIndex] || "—",
  };
  const passed = state.bonusAttempt ? " on a passed question" : "";
  return {
    state: {
      ...state,
      results: [...state.results, result],
      participants: state.participants.map((entry) =>
        entry.id === participant.id ? { ...entry, score: entry.score + points } : entry,
      ),
      usedSlideIds: state.usedSlideIds.includes(slide.id)
        ? state.usedSlideIds
        : [...state.usedSlideIds, slide.id],
      answerRevealed: true,
    },
    activity: {
      action: correct ? "Correct answer recorded" : "Incorrect answer recorded",
      detail: `Question ${questionNumber}: ${participant.name} received ${points} points${passed}.`,
    },
  };
}

const hasResultOn = (state: QuizState, slideId: string, participantId: string) =>
  state.results.some(
    (result) => result.slideId === slideId && result.participantId === participantId,
  );

export function passQuestionTo(state: QuizState, participantId: string): QuizStep {
  const slide = currentSlide(state);
  if (
    slide === undefined ||
    state.gameEnded ||
    !state.answerRevealed ||
    state.passScoringMode === "off"
  )
    return null;
  const passes = state.results.filter(
    (result) => result.slideId === slide.id && result.bonus,
  ).length;
  if (
    passes >= state.maximumPasses ||
    !state.participants.some((participant) => participant.id === participantId) ||
    hasResultOn(state, slide.id, participantId)
  )
    return null;
  return changed(state, {
    activeParticipantId: participantId,
    ...clearedAnswer,
    bonusAttempt: true,
    timer: fullTimer(state),
  });
}

// The first participant after the active one, round the list, who has not tried this question.
export function passQuestionToNext(state: QuizState): QuizStep {
  const slide = currentSlide(state);
  const count = state.participants.length;
  if (slide === undefined || count < 2) return null;
  const active = state.participants.findIndex(
    (participant) => participant.id === state.activeParticipantId,
  );
  for (let step = 1; step < count; step += 1) {
    const candidate = state.participants[(active + step) % count]!;
    if (!hasResultOn(state, slide.id, candidate.id)) return passQuestionTo(state, candidate.id);
  }
  return null;
}

export function undoLastResult(state: QuizState): QuizStep {
  const last = state.results.at(-1);
  if (last === undefined) return null;
  const results = state.results.slice(0, -1);
  const stillUsed = results.some((result) => result.slideId === last.slideId);
  return {
    state: {
      ...state,
      results,
      participants: withoutResults(state, [last]),
      usedSlideIds: stillUsed
        ? state.usedSlideIds
        : state.usedSlideIds.filter((id) => id !== last.slideId),
      selectedAnswer: null,
      answerLocked: false,
      answerRevealed: false,
      bonusAttempt: last.bonus,
    },
    activity: {
      action: "Quiz result undone",
      detail: `Question ${last.questionNumber}: removed ${last.pointsAwarded} points from ${last.participantName}.`,
    },
  };
}
