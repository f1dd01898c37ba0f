import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/programmes/")({
  head: pageHead(
    "Programmes — Koravent",
    "Plan and manage timed events. Build ordered programmes with instant total and finish-time calculations.",
  ),
  component: ProgrammesPage,
});

function ProgrammesPage() {
  return <ComingPage heading="Programmes" />;
}
