// Every revealed answer of this game, newest first.
import type { QuizResult, QuizState } from "../../stores/quizStore";
import { QuizSection } from "./QuizSection";
import { UndoResultButton } from "./UndoResultButton";

export function ResultsLedger({ quiz }: { quiz: QuizState }) {
  const results = [...quiz.results].reverse();
  return (
    <QuizSection
      eyebrow="Score history"
      title="Results ledger"
      actions={<UndoResultButton quiz={quiz} />}
    >
      {results.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          Results will appear here after answers are revealed.
        </p>
      ) : (
        <table className="w-full text-left text-sm">
          <thead className="text-xs uppercase text-muted-foreground">
            <tr>
              <th className="py-1">Question</th>
              <th>Participant</th>
              <th>Answer record</th>
              <th className="text-right">Points</th>
            </tr>
          </thead>
          <tbody>
            {results.map((result) => (
              <LedgerRow key={result.id} result={result} />
            ))}
          </tbody>
        </table>
      )}
    </QuizSection>
  );
}

function LedgerRow({ result }: { result: QuizResult }) {
  return (
    <tr className="border-t align-top">
      <td className="py-2">
        <p className="font-medium">
          {result.questionNumber}
          {result.bonus && " · Passed"}
        </p>
        <p className="text-muted-foreground">{result.questionPrompt}</p>
      </td>
      <td className="py-2">{result.participantName}</td>
      <td className="py-2">
        <p className={result.correct ? "text-timer-green" : "text-timer-red"}>
          {result.correct ? "Correct" : "Incorrect"}
        </p>
        <p>
          Chose {result.selectedLabel}: {result.selectedText}
        </p>
        {!result.correct && (
          <p className="text-muted-foreground">
            Correct {result.correctLabel}: {result.correctText}
          </p>
        )}
      </td>
      <td className="py-2 text-right tabular-nums">+{result.pointsAwarded}</td>
    </tr>
  );
}
