import { createFileRoute } from "@tanstack/react-router";
import { QuizCanvas } from "../components/quiz/QuizCanvas";
import { useDisplayWakeLock } from "../components/display/useDisplayWakeLock";
import { displayHead } from "../components/pageHead";
import { useQuiz } from "../stores/quizStore";

export const Route = createFileRoute("/quiz-display")({
  head: displayHead("Quiz Display — Koravent", "Fullscreen quiz stage view for Koravent."),
  component: QuizDisplay,
});

// The quiz display window: the stage view of the replicated quiz, kept awake.
function QuizDisplay() {
  useDisplayWakeLock();
  const quiz = useQuiz();
  return (
    <main className="fixed inset-0 overflow-hidden bg-black">
      <QuizCanvas quiz={quiz} fullscreen />
    </main>
  );
}
