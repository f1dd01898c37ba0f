import { createFileRoute } from "@tanstack/react-router";
import { CollaborationPage } from "../components/collaboration/CollaborationPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/collaboration")({
  head: pageHead(
    "Collaboration — Koravent",
    "Invite event leads and teams to follow the timer and send requests the operator approves.",
  ),
  component: CollaborationPage,
});
