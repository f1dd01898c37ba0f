import { createFileRoute } from "@tanstack/react-router";
import { LiveTimerConsole } from "../components/consoles/LiveTimerConsole";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/live")({
  head: pageHead(
    "Live Timer Control — Koravent",
    "Control the live countdown: pause, resume, adjust time and send messages to the stage.",
  ),
  component: LiveTimerConsole,
});
