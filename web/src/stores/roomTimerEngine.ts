// The room timers of one window: the held state, changed only by the operations below and
// replicated to every window through the state channel.
import { readStoredState, type StateChannel } from "../lib/stateChannel";
import { cleanRoomName, normaliseRoomsState, roomDuration } from "./roomTimerNormalise";
import { roomRemainingSeconds } from "./roomTimerReadout";
import {
  emptyTimerRoomsState,
  MAX_ROOM_ADJUST_SECONDS,
  MAX_ROOM_SECONDS,
  MAX_ROOMS,
  NEW_ROOM_SECONDS,
  ROOM_TIMERS_STORAGE_KEY,
  type RoomTimer,
  type RoomTimerActions,
  type TimerRoom,
  type TimerRoomsState,
} from "./roomTimerTypes";
import { createListeners, onceInWindow } from "./storeCore";

export interface RoomTimerEngineDeps {
  channel: Pick<StateChannel, "start" | "publish" | "onState" | "onRequest">;
  now(): number;
  newRoomId(now: number): string;
}

export interface RoomTimerEngine {
  ensureStarted(): void;
  // True once this window has read storage and joined the channel.
  hasStarted(): boolean;
  getState(): TimerRoomsState;
  subscribe(listener: () => void): () => void;
  actions: RoomTimerActions;
}

const hasWindow = () => typeof window !== "undefined";

export function createRoomTimerEngine(deps: RoomTimerEngineDeps): RoomTimerEngine {
  let held: TimerRoomsState = emptyTimerRoomsState;
  let started = false;
  const { subscribe, notify } = createListeners();

  function commit(rooms: TimerRoom[]) {
    held = {
      revision: held.revision + 1,
      // Strictly increasing: the merge takes an equal time and drops an earlier one, so two
      // changes in one millisecond, or one made after the clock stepped back, must still order.
      updatedAt: Math.max(deps.now(), held.updatedAt + 1),
      rooms,
    };
    if (hasWindow()) deps.channel.publish(held);
    notify();
  }

  // An unknown id still commits, with the rooms unchanged.
  function changeTimer(id: string, change: (timer: RoomTimer) => RoomTimer) {
    commit(
      held.rooms.map((room) => (room.id === id ? { ...room, timer: change(room.timer) } : room)),
    );
  }

  function merge(incoming: unknown) {
    const next = normaliseRoomsState(incoming, deps.now());
    if (next === null || next.updatedAt < held.updatedAt) return;
    held = next;
    notify();
  }

  const actions: RoomTimerActions = {
    create(name) {
      const clean = cleanRoomName(name);
      if (clean === "" || held.rooms.length >= MAX_ROOMS) return null;
      const now = deps.now();
      const id = deps.newRoomId(now);
      const timer: RoomTimer = {
        durationSeconds: NEW_ROOM_SECONDS,
        storedRemaining: NEW_ROOM_SECONDS,
        endsAt: null,
        started: false,
      };
      commit([...held.rooms, { id, name: clean, createdAt: now, timer }]);
      return id;
    },
    rename(id, name) {
      const clean = cleanRoomName(name);
      if (clean === "") return;
      commit(held.rooms.map((room) => (room.id === id ? { ...room, name: clean } : room)));
    },
    setDuration(id, seconds) {
      if (!Number.isFinite(seconds)) return;
      const duration = roomDuration(seconds);
      changeTimer(id, () => ({
        durationSeconds: duration,
        storedRemaining: duration,
        endsAt: null,
        started: false,
      }));
    },
    start(id) {
      const now = deps.now();
      changeTimer(id, (timer) => {
        const remaining = timer.started ? roomRemainingSeconds(timer, now) : timer.durationSeconds;
        return {
          ...timer,
          storedRemaining: remaining,
          endsAt: now + remaining * 1000,
          started: true,
        };
      });
    },
    pause(id) {
      const now = deps.now();
      changeTimer(id, (timer) => ({
        ...timer,
        storedRemaining: roomRemainingSeconds(timer, now),
        endsAt: null,
      }));
    },
    reset(id) {
      changeTimer(id, (timer) => ({
        ...timer,
        storedRemaining: timer.durationSeconds,
        endsAt: null,
        started: false,
      }));
    },
    adjust(id, seconds) {
      if (!Number.isFinite(seconds)) return;
      const delta = Math.min(
        MAX_ROOM_ADJUST_SECONDS,
        Math.max(-MAX_ROOM_ADJUST_SECONDS, Math.round(seconds)),
      );
      changeTimer(id, (timer) =>
        timer.endsAt !== null
          ? { ...timer, endsAt: timer.endsAt + delta * 1000 }
          : {
              ...timer,
              storedRemaining: Math.max(-MAX_ROOM_SECONDS, timer.storedRemaining + delta),
            },
      );
    },
    remove(id) {
      commit(held.rooms.filter((room) => room.id !== id));
    },
  };

  const ensureStarted = onceInWindow(() => {
    const stored = normaliseRoomsState(readStoredState(ROOM_TIMERS_STORAGE_KEY), deps.now());
    if (stored !== null) held = stored;
    deps.channel.onState(merge);
    // Always answers, even unchanged: a window that just loaded storage hands it to the others,
    // and those holding a later state drop it.
    deps.channel.onRequest(() => held);
    started = true;
    deps.channel.start();
    notify();
  });

  return {
    ensureStarted,
    hasStarted: () => started,
    getState: () => held,
    subscribe,
    actions,
  };
}
