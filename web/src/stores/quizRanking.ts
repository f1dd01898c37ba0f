// The leaderboard order shared by the quiz page, the stage view and the reports.
import type { QuizParticipant } from "./quizModel";

export interface RankedParticipant extends QuizParticipant {
  rank: number;
  tied: boolean;
  leader: boolean;
}

// Highest score first, equal scores by name; ties share a rank and skip the next (1, 1, 3).
export function rankParticipants(participants: readonly QuizParticipant[]): RankedParticipant[] {
  const ordered = [...participants].sort(
    (a, b) => b.score - a.score || a.name.localeCompare(b.name),
  );
  return ordered.map((participant) => {
    const rank = 1 + ordered.findIndex((other) => other.score === participant.score);
    const tied = ordered.some(
      (other) => other !== participant && other.score === participant.score,
    );
    return { ...participant, rank, tied, leader: rank === 1 };
  });
}
