// Test support: finished games for the quiz reports.
import type { QuizHistoryEntry, QuizResult } from "../../stores/quizModel";

export const STARTED_AT = Date.UTC(2026, 4, 3, 10, 15);

export function reportResult(fields: Partial<QuizResult> = {}): QuizResult {
  return {
    id: "r1",
    slideId: "q3",
    participantId: "p1",
    participantName: "Ann",
    questionNumber: 3,
    correct: true,
    bonus: true,
    pointsAwarded: 300,
    createdAt: Date.UTC(2026, 4, 3, 10, 30),
    questionPrompt: "-1 or +1?",
    selectedLabel: "B",
    correctLabel: "B",
    selectedText: "Plus one",
    correctText: "Plus one",
    ...fields,
  };
}

export function reportEntry(fields: Partial<QuizHistoryEntry> = {}): QuizHistoryEntry {
  return {
    id: "game-1",
    name: "Sunday Quiz",
    participantType: "individual",
    startedAt: STARTED_AT,
    endedAt: Date.UTC(2026, 4, 3, 11, 0),
    participants: [{ id: "p1", name: "Ann", score: 300, lifelinesUsed: [] }],
    results: [reportResult()],
    ...fields,
  };
}
