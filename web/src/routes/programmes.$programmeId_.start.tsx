import { createFileRoute } from "@tanstack/react-router";
import { PreLiveCheck } from "../components/consoles/PreLiveCheck";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/programmes/$programmeId_/start")({
  head: pageHead(
    "Pre-Live Check — Koravent",
    "Review your running order, total runtime and planned finish before taking the programme live.",
  ),
  component: PreLiveCheckPage,
});

function PreLiveCheckPage() {
  const { programmeId } = Route.useParams();
  return <PreLiveCheck programmeId={programmeId} />;
}
