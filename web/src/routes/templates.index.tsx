import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/templates/")({
  head: pageHead(
    "Templates — Koravent",
    "Save reusable programme structures and build a new scheduled programme from them in seconds.",
  ),
  component: TemplatesPage,
});

function TemplatesPage() {
  return <ComingPage heading="Templates" />;
}
