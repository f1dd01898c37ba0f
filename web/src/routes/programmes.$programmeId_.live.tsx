import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/programmes/$programmeId_/live")({
  head: pageHead(
    "Live Programme — Koravent",
    "Run the live programme item by item with Event Pace projections and recovery plans.",
  ),
  component: LiveProgrammePage,
});

function LiveProgrammePage() {
  return <ComingPage heading="Live Programme" />;
}
