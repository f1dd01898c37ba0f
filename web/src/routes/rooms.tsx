import { createFileRoute } from "@tanstack/react-router";
import { pageHead } from "../components/pageHead";
import { RoomsPage } from "../components/rooms/RoomsPage";

export const Route = createFileRoute("/rooms")({
  head: pageHead(
    "Rooms — Koravent",
    "Run independent timers for different rooms and choose the display that shows each one.",
  ),
  component: RoomsPage,
});
