import { createFileRoute } from "@tanstack/react-router";
import { pageHead } from "../components/pageHead";
import { ProgrammeListPage } from "../components/programmes/ProgrammeListPage";

export const Route = createFileRoute("/programmes/")({
  head: pageHead(
    "Programmes — Koravent",
    "Plan and manage timed events. Build ordered programmes with instant total and finish-time calculations.",
  ),
  component: ProgrammeListPage,
});
