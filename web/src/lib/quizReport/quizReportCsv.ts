// The detailed quiz CSV: the complete scoring audit of one finished game. The Downloads command
// checks its first cell and the quoted ANSWER DETAILS title, so both must stay as they are.
import { csvText, type CsvCell } from "../csv";
import { rankParticipants } from "../../stores/quizRanking";
import type { QuizHistoryEntry } from "../../stores/quizModel";
import { participantTally } from "./participantTally";

const isoTime = (epochMs: number): string => new Date(epochMs).toISOString();

export function quizReportCsv(entry: QuizHistoryEntry): string {
  const standings: CsvCell[][] = rankParticipants(entry.participants).map((participant) => {
    const { correct, incorrect } = participantTally(entry.results, participant.id);
    return [
      participant.rank,
      participant.name,
      participant.score,
      correct,
      incorrect,
      participant.lifelinesUsed.length > 0 ? participant.lifelinesUsed.join("; ") : "None",
    ];
  });
  const answers: CsvCell[][] = entry.results.map((result) => [
    result.questionNumber,
    result.questionPrompt,
    result.participantName,
    `${result.selectedLabel}: ${result.selectedText}`,
    `${result.correctLabel}: ${result.correctText}`,
    result.correct ? "Correct" : "Incorrect",
    result.bonus ? "Yes" : "No",
    result.pointsAwarded,
    isoTime(result.createdAt),
  ]);
  return csvText([
    ["Quiz", entry.name],
    ["Started", isoTime(entry.startedAt)],
    ["Completed", isoTime(entry.endedAt)],
    [],
    ["STANDINGS"],
    ["Rank", "Participant", "Score", "Correct", "Incorrect", "Lifelines used"],
    ...standings,
    [],
    ["ANSWER DETAILS"],
    [
      "Question",
      "Question text",
      "Participant",
      "Selected answer",
      "Correct answer",
      "Result",
      "Passed question",
      "Points",
      "Answered at",
    ],
    ...answers,
  ]);
}
