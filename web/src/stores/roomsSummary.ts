// The counts over all room timers that the rooms page sums up.
import { roomTimerState } from "./roomTimerReadout";
import type { TimerRoom } from "./roomTimerTypes";

export interface RoomsSummary {
  rooms: number;
  // Running or in overtime.
  running: number;
  paused: number;
  ready: number;
}

export function roomsSummary(rooms: readonly TimerRoom[], now: number): RoomsSummary {
  const summary: RoomsSummary = { rooms: rooms.length, running: 0, paused: 0, ready: 0 };
  for (const room of rooms) {
    const state = roomTimerState(room.timer, now);
    if (state === "ready") summary.ready += 1;
    else if (state === "paused") summary.paused += 1;
    else summary.running += 1;
  }
  return summary;
}

export const connectedDisplaysText = (count: number): string =>
  `${count} connected display${count === 1 ? "" : "s"}`;
