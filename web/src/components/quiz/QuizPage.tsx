// The quiz page: building the deck, importing questions, setting up the game, running it live
// and reviewing finished games. Every change goes to the quiz store; the page keeps only the
// import awaiting confirmation, its messages and which dialogs are open.
import { useState } from "react";
import { importQuizFile, type QuizImport } from "../../lib/quizImport";
import { deckName } from "../../lib/quizImportPreview";
import {
  exportQuizReport,
  saveQuizSample,
  type QuizExportKind,
  type QuizSampleFormat,
} from "../../lib/quizReport";
import {
  quizActions,
  useQuiz,
  useQuizHistory,
  type QuizHistoryEntry,
} from "../../stores/quizStore";
import { AppShell } from "../shell/AppShell";
import { CoordinatorView } from "./CoordinatorView";
import { DeckEditor } from "./DeckEditor";
import { GameSetup } from "./GameSetup";
import { ImportConfirmDialog } from "./ImportConfirmDialog";
import { LeaderboardSection } from "./LeaderboardSection";
import { LiveBanner } from "./LiveBanner";
import { LiveControl } from "./LiveControl";
import { OpeningScreen } from "./OpeningScreen";
import { PreGameReview } from "./PreGameReview";
import { QuestionsSection } from "./QuestionsSection";
import { QuizHeader, StagePreview } from "./QuizHeader";
import { QuizHistorySection, type RunningExport } from "./QuizHistorySection";
import { ResultsLedger } from "./ResultsLedger";

export function QuizPage() {
  const quiz = useQuiz();
  const history = useQuizHistory();
  const [pending, setPending] = useState<QuizImport | null>(null);
  const [reading, setReading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sampleStatus, setSampleStatus] = useState<string | null>(null);
  const [exportStatus, setExportStatus] = useState<string | null>(null);
  const [running, setRunning] = useState<RunningExport | null>(null);
  const [previewing, setPreviewing] = useState(false);
  const [reviewing, setReviewing] = useState(false);
  const live = quiz.phase === "live";

  const readFile = async (file: File) => {
    setError(null);
    setReading(true);
    const outcome = await importQuizFile(file);
    setReading(false);
    if (outcome.ok) setPending(outcome.result);
    else setError(outcome.error);
  };

  const confirmImport = () => {
    if (pending === null) return;
    quizActions.replaceSlides(pending.slides, deckName(pending.fileName));
    setPending(null);
  };

  const saveSample = async (format: QuizSampleFormat) => {
    setSampleStatus(null);
    setError(null);
    const outcome = await saveQuizSample(format);
    if (outcome.ok) setSampleStatus(outcome.status);
    else setError(outcome.error);
  };

  const exportEntry = async (entry: QuizHistoryEntry, kind: QuizExportKind) => {
    setExportStatus(null);
    setRunning({ id: entry.id, kind });
    const outcome = await exportQuizReport(entry, kind);
    setRunning(null);
    setExportStatus(outcome.ok ? outcome.status : outcome.error);
  };

  return (
    <AppShell>
      <div className="mx-auto flex max-w-5xl flex-col gap-6 p-8">
        <QuizHeader
          quiz={quiz}
          onReview={() => setReviewing(true)}
          onPreview={() => setPreviewing(true)}
        />
        <LiveBanner quiz={quiz} />
        <CoordinatorView />
        <OpeningScreen media={quiz.introMedia} disabled={live} onError={setError} />
        <QuestionsSection
          quiz={quiz}
          disabled={live}
          reading={reading}
          error={error}
          sampleStatus={sampleStatus}
          onFile={(file) => void readFile(file)}
          onSample={(format) => void saveSample(format)}
        />
        <GameSetup quiz={quiz} disabled={live} />
        <DeckEditor quiz={quiz} disabled={live} />
        <LiveControl quiz={quiz} />
        <LeaderboardSection quiz={quiz} />
        <ResultsLedger quiz={quiz} />
        <QuizHistorySection
          entries={history}
          status={exportStatus}
          running={running}
          onExport={(entry, kind) => void exportEntry(entry, kind)}
        />
      </div>
      {pending !== null && (
        <ImportConfirmDialog
          deck={pending}
          onCancel={() => setPending(null)}
          onConfirm={confirmImport}
        />
      )}
      {reviewing && (
        <PreGameReview
          quiz={quiz}
          onClose={() => setReviewing(false)}
          onPreview={() => setPreviewing(true)}
        />
      )}
      {previewing && <StagePreview quiz={quiz} onClose={() => setPreviewing(false)} />}
    </AppShell>
  );
}
