import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/programmes/$programmeId_/start")({
  head: pageHead(
    "Pre-Live Check — Koravent",
    "Check the programme, outputs and timing before the event goes live.",
  ),
  component: PreLiveCheckPage,
});

function PreLiveCheckPage() {
  return <ComingPage heading="Pre-Live Check" />;
}
