import { createFileRoute } from "@tanstack/react-router";
import { pageHead } from "../components/pageHead";
import { TemplateListPage } from "../components/templates/TemplateListPage";

export const Route = createFileRoute("/templates/")({
  head: pageHead(
    "Templates — Koravent",
    "Save reusable programme structures and build a new scheduled programme from them in seconds.",
  ),
  component: TemplateListPage,
});
