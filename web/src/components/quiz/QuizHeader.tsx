// The page's header: the way into the pre-game review or back to setup, the stage preview and
// the stage display window.
import { useState } from "react";
import { openQuizDisplay } from "../../lib/quizDisplay";
import { quizActions, type QuizState } from "../../stores/quizStore";
import { outlineButton, primaryButton } from "../programmes/buttonStyles";
import { Modal } from "../ui/Modal";
import { QuizCanvas } from "./QuizCanvas";

interface QuizHeaderProps {
  quiz: QuizState;
  onReview: () => void;
  onPreview: () => void;
}

export function QuizHeader({ quiz, onReview, onPreview }: QuizHeaderProps) {
  const [displayError, setDisplayError] = useState<string | null>(null);
  const openDisplay = () => {
    setDisplayError(null);
    openQuizDisplay().catch((refusal: unknown) => setDisplayError(String(refusal)));
  };
  return (
    <header className="flex flex-wrap items-start justify-between gap-4">
      <div>
        <p className="text-xs font-semibold uppercase tracking-wide text-primary">Quiz mode</p>
        <h1 className="text-3xl font-bold tracking-tight">Question timer</h1>
        <p className="mt-1 text-muted-foreground">Build and run a timed quiz.</p>
      </div>
      <div className="flex flex-wrap gap-2">
        {quiz.phase === "setup" ? (
          <button type="button" className={primaryButton} onClick={onReview}>
            Review and start
          </button>
        ) : (
          <button type="button" className={outlineButton} onClick={quizActions.returnToSetup}>
            Edit setup
          </button>
        )}
        <button type="button" className={outlineButton} onClick={onPreview}>
          Preview
        </button>
        <button type="button" className={outlineButton} onClick={openDisplay}>
          Open stage display
        </button>
      </div>
      {displayError !== null && (
        <p role="alert" className="w-full text-sm text-destructive">
          {displayError}
        </p>
      )}
    </header>
  );
}

export function StagePreview({ quiz, onClose }: { quiz: QuizState; onClose: () => void }) {
  return (
    <Modal title={`${quiz.name} — Stage preview`} onClose={onClose} className="max-w-4xl">
      <div className="mt-4 aspect-video overflow-hidden rounded-md border">
        <QuizCanvas quiz={quiz} />
      </div>
    </Modal>
  );
}
