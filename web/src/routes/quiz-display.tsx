import { createFileRoute } from "@tanstack/react-router";
import { ComingDisplay } from "../components/ComingPage";
import { displayHead } from "../components/pageHead";

export const Route = createFileRoute("/quiz-display")({
  head: displayHead("Quiz Display — Koravent", "Fullscreen quiz stage view for Koravent."),
  component: QuizDisplay,
});

function QuizDisplay() {
  return <ComingDisplay heading="Quiz Display" />;
}
