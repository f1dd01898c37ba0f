import { createFileRoute } from "@tanstack/react-router";
import { HomePage } from "../components/home/HomePage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/")({
  head: pageHead(
    "Koravent Live Event Timer",
    "Offline stage timing for churches and live events: quick timers, programmes and stage displays.",
  ),
  component: HomePage,
});
