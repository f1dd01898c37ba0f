import { createFileRoute } from "@tanstack/react-router";
import { pageHead } from "../components/pageHead";
import { TemplateBuilderPage } from "../components/templates/TemplateBuilderPage";

export const Route = createFileRoute("/templates/$templateId")({
  head: pageHead(
    "Template Builder — Koravent",
    "Build a reusable programme structure: add items, set durations and reorder your running order.",
  ),
  component: TemplateBuilderRoute,
});

function TemplateBuilderRoute() {
  const { templateId } = Route.useParams();
  return <TemplateBuilderPage templateId={templateId} />;
}
