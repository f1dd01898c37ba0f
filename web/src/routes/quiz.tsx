import { createFileRoute } from "@tanstack/react-router";
import { pageHead } from "../components/pageHead";
import { QuizPage } from "../components/quiz/QuizPage";

export const Route = createFileRoute("/quiz")({
  head: pageHead(
    "Quiz — Koravent",
    "Run a quiz on stage with contestants or teams, scoring, lifelines and a leaderboard.",
  ),
  component: QuizPage,
});
