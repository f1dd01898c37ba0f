import { createFileRoute } from "@tanstack/react-router";
import { HelpPage } from "../components/help/HelpPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/help")({
  head: pageHead(
    "Help & FAQ — Koravent",
    "Feature guides and answers to frequently asked questions about Koravent.",
  ),
  component: HelpPage,
});
