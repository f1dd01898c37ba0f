// Importing a question deck, resetting or deleting it, and the help on preparing files.
import { Download } from "lucide-react";
import { useRef } from "react";
import type { QuizSampleFormat } from "../../lib/quizReport";
import { quizActions, type QuizState } from "../../stores/quizStore";
import { dangerButton, outlineButton, primaryButton } from "../programmes/buttonStyles";
import { QuizSection } from "./QuizSection";

export const IMPORT_ACCEPT =
  ".xlsx,.csv,.docx,.pdf,application/pdf,application/vnd.openxmlformats-officedocument.spreadsheetml.sheet,application/vnd.openxmlformats-officedocument.wordprocessingml.document,text/csv";

interface QuestionsSectionProps {
  quiz: QuizState;
  disabled: boolean;
  reading: boolean;
  error: string | null;
  sampleStatus: string | null;
  onFile: (file: File) => void;
  onSample: (format: QuizSampleFormat) => void;
}

export function QuestionsSection({
  quiz,
  disabled,
  reading,
  error,
  sampleStatus,
  onFile,
  onSample,
}: QuestionsSectionProps) {
  const input = useRef<HTMLInputElement>(null);
  const count = quiz.slides.length;
  const resetGame = () => {
    if (window.confirm("Reset scores, results and lifelines for another round?"))
      quizActions.resetGame();
  };
  const deleteQuestions = () => {
    if (window.confirm(`Delete all ${count} questions?`)) quizActions.clearSlides();
  };
  return (
    <QuizSection
      title="Questions"
      subtitle="Import Excel, CSV, Word or a text-based PDF."
      actions={
        <>
          <button
            type="button"
            className={primaryButton}
            disabled={disabled || reading}
            onClick={() => input.current?.click()}
          >
            {reading ? "Checking file…" : "Import questions"}
          </button>
          {count > 0 && (
            <>
              <button type="button" className={outlineButton} onClick={resetGame}>
                Reset game
              </button>
              <button
                type="button"
                className={dangerButton}
                disabled={disabled}
                onClick={deleteQuestions}
              >
                Delete questions
              </button>
            </>
          )}
          <input
            ref={input}
            type="file"
            hidden
            aria-label="Question file"
            accept={IMPORT_ACCEPT}
            disabled={disabled || reading}
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = "";
              if (file !== undefined) onFile(file);
            }}
          />
        </>
      }
    >
      <div className="rounded-md border bg-muted/40 p-4 text-sm">
        <h3 className="font-semibold">Import help</h3>
        <div className="mt-2 grid gap-4 md:grid-cols-2">
          <div className="space-y-2">
            <h4 className="font-medium">Excel or CSV</h4>
            <p className="text-muted-foreground">Use a sample file to prepare your questions.</p>
            <div className="flex flex-wrap gap-2">
              <button type="button" className={outlineButton} onClick={() => onSample("xlsx")}>
                <Download className="size-4" aria-hidden /> Sample Excel
              </button>
              <button type="button" className={outlineButton} onClick={() => onSample("csv")}>
                <Download className="size-4" aria-hidden /> Sample CSV
              </button>
            </div>
          </div>
          <div className="space-y-2">
            <h4 className="font-medium">Word or text-based PDF</h4>
            <p className="text-muted-foreground">
              Number each question and place each choice on a new line. A–F labels are optional.
            </p>
            <p className="text-muted-foreground">
              Optional: <code>Answer: B</code> <code>Time: 30</code> <code>Points: 100</code>
            </p>
            <p className="text-muted-foreground">
              Scanned PDFs are not supported. Use a PDF where you can select the text.
            </p>
          </div>
        </div>
      </div>
      {error !== null && (
        <p
          role="alert"
          className="mt-3 whitespace-pre-line rounded-md border border-destructive/50 bg-destructive/10 p-3 text-sm text-destructive"
        >
          {error}
        </p>
      )}
      {sampleStatus !== null && (
        <p role="status" className="mt-3 text-sm text-muted-foreground">
          {sampleStatus}
        </p>
      )}
    </QuizSection>
  );
}
