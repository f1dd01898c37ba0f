// One room timer as a stage screen shows it: the name, the clock and the state word on black.
// Sizes follow the box (the whole view when fullscreen), so a preview is the screen made small.
import { formatClock } from "../../lib/formatClock";
import { cn } from "../../lib/utils";
import {
  roomColour,
  roomRemainingSeconds,
  roomTimerState,
  type RoomColour,
  type TimerRoom,
} from "../../stores/roomTimerStore";

const clockColour: Record<RoomColour, string> = {
  red: "text-red-500",
  amber: "text-amber-400",
  green: "text-green-400",
};

interface RoomTimerCanvasProps {
  room: TimerRoom;
  fullscreen?: boolean;
  now?: number;
}

export function RoomTimerCanvas({
  room,
  fullscreen = false,
  now = Date.now(),
}: RoomTimerCanvasProps) {
  const remaining = roomRemainingSeconds(room.timer, now);
  const state = roomTimerState(room.timer, now);
  return (
    <div
      data-testid="room-timer-canvas"
      className={cn(
        "flex w-full flex-col items-center justify-center bg-black text-center",
        fullscreen ? "h-screen" : "h-full",
      )}
      style={{ containerType: "size" }}
    >
      <p
        className="max-w-[90cqw] overflow-hidden text-ellipsis whitespace-nowrap uppercase text-white/75"
        style={{ letterSpacing: "0.18em", fontSize: "clamp(1rem, 4cqw, 3rem)" }}
      >
        {room.name}
      </p>
      <p
        className={cn(
          "font-mono font-bold tabular-nums leading-none",
          clockColour[roomColour(remaining, state)],
        )}
        style={{ marginTop: "4cqh", fontSize: "min(30cqw, 48cqh)" }}
      >
        {formatClock(remaining)}
      </p>
      <p
        className="uppercase text-white/40"
        style={{
          marginTop: "4cqh",
          letterSpacing: "0.22em",
          fontSize: "clamp(0.75rem, 2cqw, 1.2rem)",
        }}
      >
        {state}
      </p>
    </div>
  );
}
