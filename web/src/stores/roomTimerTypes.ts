// The room timers: up to eight countdowns beside the main timer, each with its own name,
// length and state, kept alike in every window.

export const ROOM_TIMERS_CHANNEL = "koravent-timer-rooms";
export const ROOM_TIMERS_STORAGE_KEY = "koravent.timer-rooms.v1";
export const MAX_ROOMS = 8;
export const ROOM_NAME_MAX_LENGTH = 40;
export const ROOM_ID_MAX_LENGTH = 80;
export const NEW_ROOM_SECONDS = 300;
export const MAX_ROOM_SECONDS = 86_400;
export const MAX_ROOM_ADJUST_SECONDS = 3600;
export const DEFAULT_ROOM_NAME = "Timer room";

export interface RoomTimer {
  // Whole seconds, 1 to 86,400.
  durationSeconds: number;
  // Remaining seconds while not counting; may be fractional and negative.
  storedRemaining: number;
  // Epoch ms at which a counting timer reaches zero; null while stopped or paused.
  endsAt: number | null;
  // False until first started and again after a reset.
  started: boolean;
}

export interface TimerRoom {
  id: string;
  name: string;
  createdAt: number;
  timer: RoomTimer;
}

export interface TimerRoomsState {
  revision: number;
  updatedAt: number;
  // In creation order, at most eight.
  rooms: TimerRoom[];
}

export type RoomTimerState = "ready" | "running" | "paused" | "overtime";

export interface RoomTimerActions {
  // The new room's id, or null when eight rooms exist or the name is empty.
  create(name: string): string | null;
  rename(id: string, name: string): void;
  setDuration(id: string, seconds: number): void;
  start(id: string): void;
  pause(id: string): void;
  reset(id: string): void;
  adjust(id: string, seconds: number): void;
  remove(id: string): void;
}

export const emptyTimerRoomsState: TimerRoomsState = Object.freeze({
  revision: 0,
  updatedAt: 0,
  rooms: [],
}) as TimerRoomsState;
