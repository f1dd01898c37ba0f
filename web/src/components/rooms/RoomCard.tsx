// One room timer on the rooms page: its name, clock and controls, its screen and its link.
import { useEffect, useState } from "react";
import { formatClock } from "../../lib/formatClock";
import type { MonitorInfo } from "../../lib/monitors";
import { cn } from "../../lib/utils";
import type { Output } from "../../stores/outputsStore";
import {
  isRoomCounting,
  roomColour,
  roomRemainingSeconds,
  roomTimerState,
  roomTimerStore,
  type RoomColour,
  type TimerRoom,
} from "../../stores/roomTimerStore";
import { panelClass, plainButton, toggledButton } from "../consoles/buttons";
import { Modal } from "../ui/Modal";
import { RemoveRoomDialog } from "./RemoveRoomDialog";
import { RoomLinkSection } from "./RoomLinkSection";
import { RoomScreenAssignment } from "./RoomScreenAssignment";
import { RoomTimerCanvas } from "./RoomTimerCanvas";

const clockColour: Record<RoomColour, string> = {
  red: "text-timer-red",
  amber: "text-timer-amber",
  green: "text-timer-green",
};

const DURATION_MINUTES = [3, 5, 10, 15, 20] as const;

interface RoomCardProps {
  room: TimerRoom;
  outputs: readonly Output[];
  monitors: readonly MonitorInfo[];
}

export function RoomCard({ room, outputs, monitors }: RoomCardProps) {
  const now = Date.now();
  const remaining = roomRemainingSeconds(room.timer, now);
  const state = roomTimerState(room.timer, now);
  const [draft, setDraft] = useState(room.name);
  const [dialog, setDialog] = useState<"preview" | "remove" | null>(null);
  useEffect(() => setDraft(room.name), [room.name]);
  const startLabel = room.timer.started ? "Resume" : "Start";

  return (
    <article className={cn(panelClass, "grid gap-4")} data-room-id={room.id}>
      <header className="flex items-center justify-between gap-3">
        <input
          aria-label={`${room.name} room name`}
          className="min-w-0 flex-1 rounded-md border bg-background px-2 py-1 font-semibold"
          value={draft}
          maxLength={40}
          onChange={(event) => setDraft(event.target.value)}
          onBlur={() => {
            roomTimerStore.rename(room.id, draft);
            setDraft(room.name);
          }}
        />
        <span
          data-testid="room-state"
          className={cn(
            "rounded-full border px-3 py-1 text-xs font-medium",
            state === "running" && "border-primary bg-primary/10 text-primary",
          )}
        >
          {state}
        </span>
      </header>

      <p
        data-testid="room-clock"
        className={cn(
          "font-mono text-5xl font-bold tabular-nums",
          clockColour[roomColour(remaining, state)],
        )}
      >
        {formatClock(remaining)}
      </p>

      <div className="flex flex-wrap gap-2">
        {isRoomCounting(room.timer) ? (
          <button
            type="button"
            className={plainButton}
            onClick={() => roomTimerStore.pause(room.id)}
          >
            Pause
          </button>
        ) : (
          <button
            type="button"
            className={plainButton}
            onClick={() => roomTimerStore.start(room.id)}
          >
            {startLabel}
          </button>
        )}
        <button
          type="button"
          className={plainButton}
          onClick={() => roomTimerStore.adjust(room.id, -60)}
        >
          −1 min
        </button>
        <button
          type="button"
          className={plainButton}
          onClick={() => roomTimerStore.adjust(room.id, 60)}
        >
          +1 min
        </button>
        <button type="button" className={plainButton} onClick={() => roomTimerStore.reset(room.id)}>
          Reset
        </button>
        <button type="button" className={plainButton} onClick={() => setDialog("preview")}>
          Preview
        </button>
      </div>

      <RoomScreenAssignment room={room} outputs={outputs} monitors={monitors} />
      <RoomLinkSection room={room} />

      {state === "ready" && (
        <div className="flex flex-wrap items-center gap-2">
          <span className="text-sm font-medium">Duration</span>
          {DURATION_MINUTES.map((minutes) => (
            <button
              key={minutes}
              type="button"
              aria-pressed={room.timer.durationSeconds === minutes * 60}
              className={cn(
                plainButton,
                room.timer.durationSeconds === minutes * 60 && toggledButton,
              )}
              onClick={() => roomTimerStore.setDuration(room.id, minutes * 60)}
            >
              {`${minutes} min`}
            </button>
          ))}
          <button
            type="button"
            className={cn(plainButton, "ml-auto")}
            onClick={() => setDialog("remove")}
          >
            Remove
          </button>
        </div>
      )}

      {dialog === "preview" && (
        <Modal
          title={`${room.name} — Stage preview`}
          onClose={() => setDialog(null)}
          className="max-w-3xl"
        >
          <div className="mt-4 aspect-video overflow-hidden rounded-md border">
            <RoomTimerCanvas room={room} />
          </div>
        </Modal>
      )}
      {dialog === "remove" && <RemoveRoomDialog room={room} onClose={() => setDialog(null)} />}
    </article>
  );
}
