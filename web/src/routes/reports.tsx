import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/reports")({
  head: pageHead(
    "Reports — Koravent",
    "Compare planned and actual event timing and download service reports.",
  ),
  component: ReportsPage,
});

function ReportsPage() {
  return <ComingPage heading="Reports" />;
}
