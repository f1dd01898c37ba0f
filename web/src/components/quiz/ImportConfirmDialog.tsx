// The confirmation of a read file: what it holds and that importing replaces the deck.
import type { QuizImport } from "../../lib/quizImport";
import { moreQuestions, previewQuestions } from "../../lib/quizImportPreview";
import { outlineButton, primaryButton } from "../programmes/buttonStyles";
import { Modal } from "../ui/Modal";

interface ImportConfirmDialogProps {
  deck: QuizImport;
  onCancel: () => void;
  onConfirm: () => void;
}

export function ImportConfirmDialog({ deck, onCancel, onConfirm }: ImportConfirmDialogProps) {
  const more = moreQuestions(deck);
  return (
    <Modal
      title={`Import ${deck.slides.length} questions?`}
      onClose={onCancel}
      className="max-h-[85vh] max-w-2xl overflow-y-auto"
    >
      <p className="mt-2 text-sm text-muted-foreground">
        {deck.fileName} passed validation. Importing it will replace every question in the current
        deck and reset scores, picked questions, lifelines and quiz history.
      </p>
      {deck.warnings.length > 0 && (
        <ul className="mt-3 space-y-1 rounded-md border border-timer-amber/50 bg-timer-amber/10 p-3 text-sm">
          {deck.warnings.map((warning) => (
            <li key={warning}>{warning}</li>
          ))}
        </ul>
      )}
      <ol className="mt-3 space-y-2 text-sm" aria-label="Questions to import">
        {previewQuestions(deck).map((question) => (
          <li key={question.id} className="rounded-md border p-2">
            <p className="font-medium">{question.heading}</p>
            <p className="flex justify-between gap-2 text-muted-foreground">
              <span>
                Correct:{" "}
                {question.correct ?? (
                  <>
                    <strong className="text-destructive">Needs review</strong> — choose the correct
                    answer after import
                  </>
                )}
              </span>
              <span>{question.points}</span>
            </p>
          </li>
        ))}
      </ol>
      {more > 0 && <p className="mt-2 text-sm text-muted-foreground">…and {more} more</p>}
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className={outlineButton} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className={primaryButton} onClick={onConfirm}>
          Replace deck and import
        </button>
      </div>
    </Modal>
  );
}
