// Takes back the latest revealed answer and its points.
import { quizActions, type QuizState } from "../../stores/quizStore";
import { outlineButton } from "../programmes/buttonStyles";

export function UndoResultButton({ quiz }: { quiz: QuizState }) {
  return (
    <button
      type="button"
      className={outlineButton}
      disabled={quiz.results.length === 0}
      onClick={quizActions.undoLastResult}
    >
      Undo last result
    </button>
  );
}
