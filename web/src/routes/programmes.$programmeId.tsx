import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/programmes/$programmeId")({
  head: pageHead(
    "Programme Builder — Koravent",
    "Build a timed programme: add items, set durations, reorder, and see total runtime and planned finish instantly.",
  ),
  component: ProgrammeBuilderPage,
});

function ProgrammeBuilderPage() {
  return <ComingPage heading="Programme Builder" />;
}
