import { createFileRoute } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useDisplayWakeLock } from "../components/display/useDisplayWakeLock";
import { displayHead } from "../components/pageHead";
import { RoomTimerCanvas } from "../components/rooms/RoomTimerCanvas";
import { useRoomTimers } from "../stores/roomTimerStore";

export const Route = createFileRoute("/room-display")({
  head: displayHead(
    "Room Display — Koravent",
    "Fullscreen display of one room timer for Koravent.",
  ),
  component: RoomDisplay,
});

// Read once after mounting: the page keeps the room it was opened for.
const roomIdFromAddress = (): string | null =>
  new URLSearchParams(window.location.search).get("room");

function RoomDisplay() {
  useDisplayWakeLock();
  const { rooms } = useRoomTimers();
  const [roomId, setRoomId] = useState<string | null>(null);
  useEffect(() => setRoomId(roomIdFromAddress()), []);
  const room = rooms.find((candidate) => candidate.id === roomId);
  if (room === undefined) {
    return (
      <main className="flex min-h-screen items-center justify-center bg-black text-white/60">
        <p>Waiting for this Koravent room…</p>
      </main>
    );
  }
  return (
    <main className="bg-black">
      <RoomTimerCanvas room={room} fullscreen />
    </main>
  );
}
