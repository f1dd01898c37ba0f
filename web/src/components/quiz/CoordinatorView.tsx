// The way to the collaboration page's read-only quiz links for a coordinator.
import { Link } from "@tanstack/react-router";
import { outlineButton } from "../programmes/buttonStyles";
import { QuizSection } from "./QuizSection";

export function CoordinatorView() {
  return (
    <QuizSection
      title="Coordinator view"
      subtitle="Share a read-only quiz view."
      actions={
        <Link to="/collaboration" hash="quiz-coordinator-links" className={outlineButton}>
          Share coordinator view
        </Link>
      }
    />
  );
}
