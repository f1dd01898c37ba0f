// What the audience and the operator see of one quiz state: the countdown and option colours,
// the status pill, the lifeline results of the active participant and the leaderboard lines.
// The stage view and the page's live control read the same rules from here.
import {
  activeParticipant,
  currentSlide,
  optionLabel,
  type QuizParticipant,
  type QuizResult,
  type QuizState,
} from "../stores/quizModel";
import type { RankedParticipant } from "../stores/quizRanking";

export type CountdownTone = "red" | "amber" | "green";

export const countdownTone = (seconds: number): CountdownTone =>
  seconds <= 0 ? "red" : seconds <= 10 ? "amber" : "green";

export type OptionTone = "correct" | "wrong" | "locked" | "chosen" | "neutral";

// After the reveal the right option is green and a wrong choice red; before it a choice is
// amber once locked and blue while only chosen.
export function optionTone(state: QuizState, index: number): OptionTone {
  const chosen = state.selectedAnswer === index;
  if (state.answerRevealed) {
    if (index === currentSlide(state)?.correctIndex) return "correct";
    return chosen ? "wrong" : "neutral";
  }
  if (!chosen) return "neutral";
  return state.answerLocked ? "locked" : "chosen";
}

// The lifeline in use on the current question, when it is the active participant's.
function activeLifeline(state: QuizState) {
  const lifeline = state.lifelineState;
  return lifeline !== null && lifeline.participantId === state.activeParticipantId
    ? lifeline
    : null;
}

export function hiddenOptionIndexes(state: QuizState): readonly number[] {
  const lifeline = activeLifeline(state);
  return lifeline?.type === "fifty-fifty" ? lifeline.hiddenOptionIndexes : [];
}

// Shown only once the operator entered a result with at least one share above 0.
export function audienceShares(state: QuizState): readonly number[] | null {
  const shares = activeLifeline(state)?.audiencePercentages ?? null;
  return shares !== null && shares.some((share) => share > 0) ? shares : null;
}

export function helperName(state: QuizState): string | null {
  const lifeline = activeLifeline(state);
  return lifeline?.type === "nominate-helper" ? lifeline.helperName : null;
}

export const activeName = (state: QuizState): string =>
  activeParticipant(state)?.name ?? "Participant";

export const playingLine = (state: QuizState): string =>
  `${state.name} · ${state.bonusAttempt ? "Passed to: " : "Playing: "}${activeName(state)}`;

export function statusPill(state: QuizState): string {
  const slide = currentSlide(state);
  if (state.answerRevealed)
    return state.selectedAnswer === slide?.correctIndex
      ? "Correct answer"
      : `Correct answer: ${optionLabel(slide?.correctIndex ?? 0)}`;
  if (state.answerLocked) return "Final answer locked";
  if (state.selectedAnswer === null) return "Waiting for an answer";
  return `${optionLabel(state.selectedAnswer)} selected · Is that your final answer?`;
}

export const leaders = (ranked: readonly RankedParticipant[]): RankedParticipant[] =>
  ranked.filter((participant) => participant.leader);

// "Tie for first place · A & B" while more than one participant holds the top score.
export function tieLine(ranked: readonly RankedParticipant[]): string | null {
  const first = leaders(ranked);
  return first.length > 1
    ? `Tie for first place · ${first.map((participant) => participant.name).join(" & ")}`
    : null;
}

// A trophy only for a leader who has scored; its label says whether first place is shared.
export function trophyLabel(
  participant: RankedParticipant,
  ranked: readonly RankedParticipant[],
): string | null {
  if (!participant.leader || participant.score <= 0) return null;
  return leaders(ranked).length > 1 ? "Joint leader" : "Winner";
}

export const formatScore = (points: number): string => points.toLocaleString();

export interface Performance {
  participant: QuizParticipant | undefined;
  correct: number;
  missed: number;
  recent: QuizResult[];
}

export function participantPerformance(state: QuizState, id: string | null): Performance {
  const results = state.results.filter((result) => result.participantId === id);
  const correct = results.filter((result) => result.correct).length;
  return {
    participant: state.participants.find((participant) => participant.id === id),
    correct,
    missed: results.length - correct,
    recent: results.slice(-6),
  };
}
