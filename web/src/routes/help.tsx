import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/help")({
  head: pageHead(
    "Help & FAQ — Koravent",
    "Feature guides and answers to frequently asked questions about Koravent.",
  ),
  component: HelpFaqPage,
});

function HelpFaqPage() {
  return <ComingPage heading="Help & FAQ" />;
}
