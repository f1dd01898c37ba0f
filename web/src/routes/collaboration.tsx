import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/collaboration")({
  head: pageHead(
    "Collaboration — Koravent",
    "Invite event leads and teams to follow the timer and send requests the operator approves.",
  ),
  component: CollaborationPage,
});

function CollaborationPage() {
  return <ComingPage heading="Collaboration" />;
}
