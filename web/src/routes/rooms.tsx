import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/rooms")({
  head: pageHead(
    "Rooms — Koravent",
    "Run independent timers for different rooms and choose the display that shows each one.",
  ),
  component: RoomsPage,
});

function RoomsPage() {
  return <ComingPage heading="Rooms" />;
}
