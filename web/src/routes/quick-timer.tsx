import { createFileRoute } from "@tanstack/react-router";
import { QuickTimerPage } from "../components/consoles/QuickTimerPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/quick-timer")({
  head: pageHead(
    "Quick Timer Setup — Koravent",
    "Set a duration and start your live stage timer in seconds.",
  ),
  component: QuickTimerPage,
});
