import { createFileRoute } from "@tanstack/react-router";
import { pageHead } from "../components/pageHead";
import { ProgrammeBuilderPage } from "../components/programmes/ProgrammeBuilderPage";

export const Route = createFileRoute("/programmes/$programmeId")({
  head: pageHead(
    "Programme Builder — Koravent",
    "Build a timed programme: add items, set durations, reorder, and see total runtime and planned finish instantly.",
  ),
  component: ProgrammeBuilderRoute,
});

function ProgrammeBuilderRoute() {
  const { programmeId } = Route.useParams();
  return <ProgrammeBuilderPage programmeId={programmeId} />;
}
