import { createFileRoute } from "@tanstack/react-router";
import { ProgrammeConsole } from "../components/consoles/ProgrammeConsole";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/programmes/$programmeId_/live")({
  head: pageHead(
    "Live Programme — Koravent",
    "Run a saved programme live: item timers, programme variance, projected finish and quick messages to the stage display.",
  ),
  component: LiveProgrammePage,
});

function LiveProgrammePage() {
  const { programmeId } = Route.useParams();
  return <ProgrammeConsole programmeId={programmeId} />;
}
