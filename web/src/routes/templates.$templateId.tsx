import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/templates/$templateId")({
  head: pageHead(
    "Template Builder — Koravent",
    "Build a reusable programme structure: add items, set durations and reorder your running order.",
  ),
  component: TemplateBuilderPage,
});

function TemplateBuilderPage() {
  return <ComingPage heading="Template Builder" />;
}
