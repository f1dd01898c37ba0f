import { createFileRoute } from "@tanstack/react-router";
import { pageHead } from "../components/pageHead";
import { ReportsPage } from "../components/reports/ReportsPage";

export const Route = createFileRoute("/reports")({
  head: pageHead(
    "Reports — Koravent",
    "Compare planned and actual event timing and download service reports.",
  ),
  component: ReportsPage,
});
