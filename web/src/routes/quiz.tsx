import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/quiz")({
  head: pageHead(
    "Quiz — Koravent",
    "Run a quiz on stage with contestants or teams, scoring, lifelines and a leaderboard.",
  ),
  component: QuizPage,
});

function QuizPage() {
  return <ComingPage heading="Quiz" />;
}
