// The checks before launch, the game's figures and the launch itself.
import { Check, X } from "lucide-react";
import { canLaunch, reviewChecks, totalPoints } from "../../lib/quizReview";
import { cn } from "../../lib/utils";
import { quizActions, type QuizState } from "../../stores/quizStore";
import { outlineButton, primaryButton } from "../programmes/buttonStyles";
import { Modal } from "../ui/Modal";

interface PreGameReviewProps {
  quiz: QuizState;
  onClose: () => void;
  onPreview: () => void;
}

export function PreGameReview({ quiz, onClose, onPreview }: PreGameReviewProps) {
  const ready = canLaunch(quiz);
  const teams = quiz.participantType === "team";
  const launch = () => {
    quizActions.startGame();
    onClose();
  };
  const figures: [string, string][] = [
    ["Questions", String(quiz.slides.length)],
    [teams ? "Teams" : "Contestants", String(quiz.participants.length)],
    ["Total points", totalPoints(quiz).toLocaleString()],
  ];
  return (
    <Modal title="Pre-game review" onClose={onClose} className="max-w-lg">
      <ul className="mt-4 space-y-2">
        {reviewChecks(quiz).map((check) => (
          <li
            key={check.label}
            data-ready={check.ready}
            className="flex items-start gap-3 rounded-md border p-2 text-sm"
          >
            {check.ready ? (
              <Check className="mt-0.5 size-4 text-timer-green" aria-label="Ready" />
            ) : (
              <X className="mt-0.5 size-4 text-destructive" aria-label="Not ready" />
            )}
            <span>
              <span className="block font-medium">{check.label}</span>
              <span className="text-muted-foreground">{check.text}</span>
            </span>
          </li>
        ))}
      </ul>
      <dl className="mt-4 grid grid-cols-3 gap-2 text-center">
        {figures.map(([label, value]) => (
          <div key={label} className="rounded-md bg-muted p-2">
            <dt className="text-xs text-muted-foreground">{label}</dt>
            <dd className="text-lg font-semibold">{value}</dd>
          </div>
        ))}
      </dl>
      <p className="mt-4 text-sm text-muted-foreground">
        Launching clears existing scores and answer history. The opening screen appears first when
        configured; Question 1 and its timer remain paused until the operator begins.
      </p>
      {!ready && (
        <p role="alert" className="mt-2 text-sm text-destructive">
          Fix the items marked above before starting.
        </p>
      )}
      <div className={cn("mt-5 flex flex-wrap justify-end gap-2")}>
        <button type="button" className={outlineButton} onClick={onClose}>
          Continue editing
        </button>
        <button type="button" className={outlineButton} onClick={onPreview}>
          Preview stage
        </button>
        <button type="button" className={primaryButton} disabled={!ready} onClick={launch}>
          Launch quiz
        </button>
      </div>
    </Modal>
  );
}
