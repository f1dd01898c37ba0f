// What every reader derives from a room timer at a given moment: the clock is computed from the
// stored end instant, never ticked.
import type { RoomTimer, RoomTimerState } from "./roomTimerTypes";

export function roomRemainingSeconds(timer: RoomTimer, now: number): number {
  return timer.endsAt === null ? timer.storedRemaining : (timer.endsAt - now) / 1000;
}

export function roomTimerState(timer: RoomTimer, now: number): RoomTimerState {
  if (!timer.started) return "ready";
  if (roomRemainingSeconds(timer, now) <= 0) return "overtime";
  return timer.endsAt === null ? "paused" : "running";
}

// Still counting: running, or in overtime with an end instant.
export const isRoomCounting = (timer: RoomTimer): boolean => timer.endsAt !== null;
