// How one participant did over a finished game's results, for both quiz reports.
import type { QuizResult } from "../../stores/quizModel";

export interface ParticipantTally {
  correct: number;
  incorrect: number;
  answered: number;
}

export function participantTally(
  results: readonly QuizResult[],
  participantId: string,
): ParticipantTally {
  const own = results.filter((result) => result.participantId === participantId);
  const correct = own.filter((result) => result.correct).length;
  return { correct, incorrect: own.length - correct, answered: own.length };
}
