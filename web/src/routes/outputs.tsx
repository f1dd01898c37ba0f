import { createFileRoute } from "@tanstack/react-router";
import { OutputManagerPage } from "../components/outputs/OutputManagerPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/outputs")({
  head: pageHead(
    "Outputs — Koravent Output Manager",
    "Choose what each stage or audience screen shows and assign displays to monitors.",
  ),
  component: OutputManagerPage,
});
