import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/live")({
  head: pageHead(
    "Live Timer Control — Koravent",
    "Control the live countdown: pause, resume, adjust time and send messages to the stage.",
  ),
  component: LiveTimerPage,
});

function LiveTimerPage() {
  return <ComingPage heading="Live Timer" />;
}
