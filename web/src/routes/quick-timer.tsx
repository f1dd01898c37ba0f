import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/quick-timer")({
  head: pageHead(
    "Quick Timer Setup — Koravent",
    "Set a duration and start your live stage timer in seconds.",
  ),
  component: QuickTimerPage,
});

function QuickTimerPage() {
  return <ComingPage heading="Quick Timer" />;
}
