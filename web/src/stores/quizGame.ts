// A game from launch to its end: the launch checks, resetting, ending into the history, and
// going back to setup.
import type { QuizHistoryEntry, QuizState } from "./quizModel";
import { changed, freshGame, type QuizContext, type QuizStep } from "./quizStep";
import { pausedTimer } from "./quizTimer";

const isBlank = (text: string) => text.trim() === "";

// Every question playable and every participant named, each name different ignoring case.
export function isReadyToStart(state: QuizState): boolean {
  const names = state.participants.map((participant) => participant.name.trim().toLowerCase());
  return (
    state.slides.length > 0 &&
    state.participants.length > 0 &&
    state.slides.every(
      (slide) =>
        !isBlank(slide.prompt) &&
        slide.options.length >= 2 &&
        slide.options.length <= 6 &&
        !slide.options.some(isBlank),
    ) &&
    names.every((name) => name !== "") &&
    new Set(names).size === names.length
  );
}

const openingView = (state: QuizState) => (state.introMedia !== null ? "intro" : "question");

export function startGame(state: QuizState, context: QuizContext): QuizStep {
  if (!isReadyToStart(state)) return null;
  const count = state.participants.length;
  const noun = state.participantType === "team" ? "teams" : "contestants";
  return {
    ...changed(state, {
      ...freshGame(state),
      phase: "live",
      sessionStartedAt: context.now,
      audienceView: openingView(state),
      gameEnded: false,
    }),
    activity: { action: "Quiz started", detail: `${state.name} started with ${count} ${noun}.` },
  };
}

export function resetGame(state: QuizState): QuizStep {
  return {
    ...changed(state, { ...freshGame(state), audienceView: openingView(state), gameEnded: false }),
    activity: {
      action: "Quiz reset",
      detail: `Scores and results for ${state.name} were reset.`,
    },
  };
}

export function returnToSetup(state: QuizState, context: QuizContext): QuizStep {
  return changed(state, { phase: "setup", timer: pausedTimer(state.timer, context.now) });
}

export function finishedGame(state: QuizState, context: QuizContext): QuizHistoryEntry {
  return {
    id: context.newId(),
    name: state.name.trim() || "Untitled quiz",
    participantType: state.participantType,
    startedAt: state.sessionStartedAt ?? context.now,
    endedAt: context.now,
    participants: state.participants.map((participant) => ({
      ...participant,
      lifelinesUsed: [...participant.lifelinesUsed],
    })),
    results: state.results.map((result) => ({ ...result })),
  };
}

export function endGame(state: QuizState, context: QuizContext): QuizStep {
  if (state.phase !== "live" || state.gameEnded) return null;
  const answers = state.results.length;
  return {
    ...changed(state, {
      gameEnded: true,
      audienceView: "leaderboard",
      timer: pausedTimer(state.timer, context.now),
    }),
    finishedGame: finishedGame(state, context),
    activity: {
      action: "Quiz completed",
      detail: `${state.name} ended after ${answers} recorded ${answers === 1 ? "answer" : "answers"}.`,
    },
  };
}
