// The rooms page ("/rooms"): up to eight room timers side by side, each on its own screen.
import { useState } from "react";
import { useOutputsState } from "../../stores/outputsStore";
import { MAX_ROOMS, roomTimerStore, useRoomTimers } from "../../stores/roomTimerStore";
import { connectedDisplaysText, roomsSummary } from "../../stores/roomsSummary";
import { confirmButton, plainButton } from "../consoles/buttons";
import { useMonitorList } from "../outputs/useMonitorList";
import { PageFrame } from "../shell/PageFrame";
import { RoomCard } from "./RoomCard";

const inputClass = "w-64 rounded-md border bg-background px-3 py-2 text-sm";

export function RoomsPage() {
  const { rooms } = useRoomTimers();
  const { outputs } = useOutputsState();
  const { monitors, scanning, failed, rescan } = useMonitorList(
    "[Koravent] Failed to detect room displays:",
  );
  const [name, setName] = useState("");
  const canAdd = name.trim() !== "" && rooms.length < MAX_ROOMS;
  const add = () => {
    if (!canAdd) return;
    if (roomTimerStore.create(name) !== null) setName("");
  };
  const summary = roomsSummary(rooms, Date.now());

  return (
    <PageFrame
      eyebrow="Multiple timers"
      title="Rooms"
      subtitle="Run independent timers side by side."
      action={
        <div className="flex items-end gap-2">
          <label className="grid gap-1 text-sm">
            <span className="font-medium">New room name</span>
            <input
              className={inputClass}
              value={name}
              maxLength={40}
              placeholder="e.g. Quiz Participant 1"
              onChange={(event) => setName(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter") add();
              }}
            />
          </label>
          <button type="button" className={confirmButton} disabled={!canAdd} onClick={add}>
            Add room
          </button>
        </div>
      }
    >
      {rooms.length > 0 && (
        <section
          aria-label="Rooms summary"
          className="flex flex-wrap items-center gap-6 rounded-lg border bg-card p-4"
        >
          {(["rooms", "running", "paused", "ready"] as const).map((key) => (
            <p key={key} className="text-sm text-muted-foreground" data-testid={`summary-${key}`}>
              <span className="block text-2xl font-bold text-foreground">{summary[key]}</span>
              {key}
            </p>
          ))}
          <p className="ml-auto text-sm text-muted-foreground">
            {failed ? "Display detection unavailable" : connectedDisplaysText(monitors.length)}
          </p>
          <button
            type="button"
            className={plainButton}
            disabled={scanning}
            onClick={() => void rescan()}
          >
            {scanning ? "Scanning…" : "Rescan"}
          </button>
        </section>
      )}

      {rooms.length === 0 ? (
        <div className="rounded-lg border border-dashed p-8 text-center">
          <p className="font-semibold">No timer rooms yet</p>
          <p className="text-sm text-muted-foreground">
            Name a room or participant above, then select its duration.
          </p>
        </div>
      ) : (
        <div className="grid gap-4 lg:grid-cols-2">
          {rooms.map((room) => (
            <RoomCard key={room.id} room={room} outputs={outputs} monitors={monitors} />
          ))}
        </div>
      )}
      <p className="text-sm text-muted-foreground">{`Up to ${MAX_ROOMS} rooms.`}</p>
    </PageFrame>
  );
}
