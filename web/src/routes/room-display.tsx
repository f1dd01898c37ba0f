import { createFileRoute } from "@tanstack/react-router";
import { ComingDisplay } from "../components/ComingPage";
import { displayHead } from "../components/pageHead";

export const Route = createFileRoute("/room-display")({
  head: displayHead(
    "Room Display — Koravent",
    "Fullscreen display of one room timer for Koravent.",
  ),
  component: RoomDisplay,
});

function RoomDisplay() {
  return <ComingDisplay heading="Room Display" />;
}
