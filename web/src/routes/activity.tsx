import { createFileRoute } from "@tanstack/react-router";
import { ActivityPage } from "../components/activity/ActivityPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/activity")({
  head: pageHead(
    "Activity — Koravent",
    "Review timer, programme, quiz and approval decisions and export the activity record.",
  ),
  component: ActivityPage,
});
