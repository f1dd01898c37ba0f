import { createFileRoute } from "@tanstack/react-router";
import { ComingDisplay } from "../components/ComingPage";
import { displayHead } from "../components/pageHead";

export const Route = createFileRoute("/display")({
  head: displayHead(
    "Stage Display — Koravent",
    "Fullscreen stage confidence timer output for Koravent.",
  ),
  component: StageDisplay,
});

function StageDisplay() {
  return <ComingDisplay heading="Stage Display" />;
}
