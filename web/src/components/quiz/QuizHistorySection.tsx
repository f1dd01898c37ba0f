// Finished games kept on this device, each with its detailed exports.
import type { QuizExportKind } from "../../lib/quizReport";
import { quizHistory, type QuizHistoryEntry } from "../../stores/quizStore";
import { dangerButton, outlineButton } from "../programmes/buttonStyles";
import { QuizSection } from "./QuizSection";

export interface RunningExport {
  id: string;
  kind: QuizExportKind;
}

interface QuizHistorySectionProps {
  entries: readonly QuizHistoryEntry[];
  status: string | null;
  running: RunningExport | null;
  onExport: (entry: QuizHistoryEntry, kind: QuizExportKind) => void;
}

export function historySummary(entry: QuizHistoryEntry): string {
  const ended = new Date(entry.endedAt).toLocaleString(undefined, {
    dateStyle: "medium",
    timeStyle: "short",
  });
  const count = entry.participants.length;
  const noun = entry.participantType === "team" ? "teams" : "contestants";
  const correct = entry.results.filter((result) => result.correct).length;
  return `${ended} · ${count} ${noun} · ${correct}/${entry.results.length} correct`;
}

export function QuizHistorySection({
  entries,
  status,
  running,
  onExport,
}: QuizHistorySectionProps) {
  const remove = (id: string) => {
    if (window.confirm("Remove this completed quiz from local history?")) quizHistory.remove(id);
  };
  const exportButton = (entry: QuizHistoryEntry, kind: QuizExportKind, label: string) => (
    <button
      type="button"
      className={outlineButton}
      disabled={running !== null}
      onClick={() => onExport(entry, kind)}
    >
      {running?.id === entry.id && running.kind === kind ? "Preparing…" : label}
    </button>
  );
  return (
    <QuizSection
      eyebrow="Quiz history"
      title="Completed quizzes"
      subtitle="Review past sessions here, or export the complete scoring audit."
    >
      {status !== null && (
        <p role="status" className="mb-3 text-sm text-muted-foreground">
          {status}
        </p>
      )}
      {entries.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          Completed quizzes will appear here after you select End quiz.
        </p>
      ) : (
        <ul className="space-y-2">
          {entries.map((entry) => (
            <li
              key={entry.id}
              aria-label={entry.name}
              className="flex flex-wrap items-center justify-between gap-3 rounded-md border p-3"
            >
              <div>
                <p className="font-medium">{entry.name}</p>
                <p className="text-sm text-muted-foreground">{historySummary(entry)}</p>
              </div>
              <div className="flex flex-wrap gap-2">
                {exportButton(entry, "pdf", "Detailed PDF")}
                {exportButton(entry, "csv", "Detailed CSV")}
                <button type="button" className={dangerButton} onClick={() => remove(entry.id)}>
                  Remove
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </QuizSection>
  );
}
