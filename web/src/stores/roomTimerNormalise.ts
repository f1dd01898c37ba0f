// Reading room timers that came from storage or another window: malformed rooms are dropped,
// the rest brought within their limits.
import { isFiniteNumber, isRecord } from "../lib/fieldChecks";
import {
  DEFAULT_ROOM_NAME,
  MAX_ROOM_SECONDS,
  MAX_ROOMS,
  NEW_ROOM_SECONDS,
  ROOM_ID_MAX_LENGTH,
  ROOM_NAME_MAX_LENGTH,
  type TimerRoom,
  type TimerRoomsState,
} from "./roomTimerTypes";

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

// A room name as the operator typed it: trimmed and cut; empty when nothing is left.
export const cleanRoomName = (name: string): string => name.trim().slice(0, ROOM_NAME_MAX_LENGTH);

// Whole seconds within 1..86,400.
export const roomDuration = (seconds: number): number =>
  clamp(Math.round(seconds), 1, MAX_ROOM_SECONDS);

export function normaliseRoom(value: unknown, now: number): TimerRoom | null {
  if (!isRecord(value) || typeof value.id !== "string" || typeof value.name !== "string") {
    return null;
  }
  const timer = value.timer;
  if (!isRecord(timer)) return null;
  const stored = timer.durationSeconds;
  const duration = roomDuration(isFiniteNumber(stored) && stored !== 0 ? stored : NEW_ROOM_SECONDS);
  const remaining = timer.storedRemaining;
  return {
    id: value.id.slice(0, ROOM_ID_MAX_LENGTH),
    name: cleanRoomName(value.name) || DEFAULT_ROOM_NAME,
    createdAt: isFiniteNumber(value.createdAt) ? value.createdAt : now,
    timer: {
      durationSeconds: duration,
      storedRemaining: isFiniteNumber(remaining)
        ? clamp(remaining, -MAX_ROOM_SECONDS, MAX_ROOM_SECONDS)
        : duration,
      endsAt: isFiniteNumber(timer.endsAt) ? timer.endsAt : null,
      started: timer.started === true,
    },
  };
}

// A whole state, or null when it holds no rooms array. A revision or update time that is not a
// finite number counts as 0, so one bad state cannot spoil later comparisons.
export function normaliseRoomsState(value: unknown, now: number): TimerRoomsState | null {
  if (!isRecord(value) || !Array.isArray(value.rooms)) return null;
  const rooms = value.rooms
    .slice(0, MAX_ROOMS)
    .map((room) => normaliseRoom(room, now))
    .filter((room): room is TimerRoom => room !== null);
  return {
    revision: isFiniteNumber(value.revision) ? value.revision : 0,
    updatedAt: isFiniteNumber(value.updatedAt) ? value.updatedAt : 0,
    rooms,
  };
}
