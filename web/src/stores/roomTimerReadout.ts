// What every reader derives from a room timer at a given moment: the clock is computed from the
// stored end instant, never ticked.
import type { RoomTimer, RoomTimerState, TimerRoom } from "./roomTimerTypes";

export function roomRemainingSeconds(timer: RoomTimer, now: number): number {
  return timer.endsAt === null ? timer.storedRemaining : (timer.endsAt - now) / 1000;
}

export function roomTimerState(timer: RoomTimer, now: number): RoomTimerState {
  if (!timer.started) return "ready";
  if (roomRemainingSeconds(timer, now) <= 0) return "overtime";
  return timer.endsAt === null ? "paused" : "running";
}

// A room has no warning settings of its own: two minutes left is amber, overtime red.
export const ROOM_AMBER_AT = 120;
export type RoomColour = "green" | "amber" | "red";

export function roomColour(remaining: number, state: RoomTimerState): RoomColour {
  if (state === "overtime" || remaining <= 0) return "red";
  return remaining <= ROOM_AMBER_AT ? "amber" : "green";
}

// Still counting: running, or in overtime with an end instant.
export const isRoomCounting = (timer: RoomTimer): boolean => timer.endsAt !== null;

// A room timer as a stage canvas or an output card needs it at one moment.
export interface RoomTimerView {
  id: string;
  name: string;
  remaining: number;
  state: RoomTimerState;
}

export const roomTimerViews = (rooms: readonly TimerRoom[], now: number): RoomTimerView[] =>
  rooms.map(({ id, name, timer }) => ({
    id,
    name,
    remaining: roomRemainingSeconds(timer, now),
    state: roomTimerState(timer, now),
  }));
