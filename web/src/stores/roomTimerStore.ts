// The room timers of this window: the engine wired to the real channel and clock, and the hook
// through which pages follow them.
import { useEffect, useState, useSyncExternalStore } from "react";
import { randomUuid } from "../lib/randomId";
import { createStateChannel } from "../lib/stateChannel";
import { createRoomTimerEngine } from "./roomTimerEngine";
import { startingFirst } from "./storeCore";
import { roomTimerViews, type RoomTimerView } from "./roomTimerReadout";
import {
  ROOM_TIMERS_CHANNEL,
  ROOM_TIMERS_STORAGE_KEY,
  type RoomTimerActions,
  type TimerRoomsState,
} from "./roomTimerTypes";

export * from "./roomTimerTypes";
export {
  isRoomCounting,
  roomColour,
  roomRemainingSeconds,
  roomTimerState,
  roomTimerViews,
  type RoomColour,
  type RoomTimerView,
} from "./roomTimerReadout";

// A page without any UUID generator still gets a unique id.
function newRoomId(now: number): string {
  if (typeof crypto !== "undefined" && typeof crypto.getRandomValues === "function") {
    return randomUuid();
  }
  return `room-${now}-${Math.random().toString(36).slice(2)}`;
}

const engine = createRoomTimerEngine({
  channel: createStateChannel(ROOM_TIMERS_CHANNEL, ROOM_TIMERS_STORAGE_KEY),
  now: () => Date.now(),
  newRoomId,
});

// Each action starts the store first, so none acts on the never-loaded initial state.
export const roomTimerStore: RoomTimerActions = startingFirst(engine.actions, engine.ensureStarted);
export const ensureRoomTimersStarted = (): void => engine.ensureStarted();
// True once this window's store has read storage: before that its room list is not the truth.
export const roomTimersStarted = (): boolean => engine.hasStarted();
export const getRoomTimers = (): TimerRoomsState => engine.getState();
export const subscribeRoomTimers = (listener: () => void): (() => void) =>
  engine.subscribe(listener);

const REFRESH_MS = 250;

// Started before the first read, so a page never shows (or acts on) the empty initial list;
// re-renders every 250 ms while mounted, since the clocks are computed, not ticked.
export function useRoomTimers(): TimerRoomsState {
  ensureRoomTimersStarted();
  const state = useSyncExternalStore(subscribeRoomTimers, getRoomTimers, getRoomTimers);
  const [, setTick] = useState(0);
  useEffect(() => {
    const refresh = setInterval(() => setTick((tick) => tick + 1), REFRESH_MS);
    return () => clearInterval(refresh);
  }, []);
  return state;
}

// Every room as outputs show it, read at this render.
export function useRoomTimerViews(): RoomTimerView[] {
  return roomTimerViews(useRoomTimers().rooms, Date.now());
}
