// Points: what a question is worth to the participant who answers it, directly or passed on.
import type { QuizResult, QuizSlide, QuizState } from "./quizModel";

const clampPercent = (value: number) => Math.min(100, Math.max(0, Math.round(value)));

// The share of a question's points that a passed attempt earns under the passing rule.
export function passPoints(state: QuizState, slide: QuizSlide): number {
  const points = Math.max(0, Math.round(slide.points));
  const value = state.passScoringValue;
  switch (state.passScoringMode) {
    case "full":
      return points;
    case "half":
      return Math.round(points / 2);
    case "percentage":
      return Math.round((points * clampPercent(value)) / 100);
    case "fixed":
      return Math.max(0, Math.round(value));
    case "off":
      return 0;
    default:
      return state.passScoringMode satisfies never;
  }
}

// Points for a revealed answer: nothing for a wrong answer or for a participant who already
// has a result of the same kind (direct or passed) on this question.
export function awardedPoints(state: QuizState, slide: QuizSlide, correct: boolean): number {
  const participantId = state.activeParticipantId;
  const repeat = state.results.some(
    (result) =>
      result.slideId === slide.id &&
      result.participantId === participantId &&
      result.bonus === state.bonusAttempt,
  );
  if (!correct || repeat) return 0;
  return state.bonusAttempt ? passPoints(state, slide) : Math.max(0, Math.round(slide.points));
}

// Takes the points of every deleted result back from the participant who scored them.
export function withoutResults(
  state: QuizState,
  removed: readonly QuizResult[],
): QuizState["participants"] {
  return state.participants.map((participant) => {
    const points = removed
      .filter((result) => result.participantId === participant.id)
      .reduce((sum, result) => sum + result.pointsAwarded, 0);
    return points === 0
      ? participant
      : { ...participant, score: Math.max(0, participant.score - points) };
  });
}
