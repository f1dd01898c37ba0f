// The main timer of this window: the engine wired to the real channel, clock, activity log and
// host, plus the hooks through which pages follow it.
import { useEffect, useState, useSyncExternalStore } from "react";
import { flushSync } from "react-dom";
import { isDesktopHost } from "../lib/host";
import { createStateChannel } from "../lib/stateChannel";
import { windowClock } from "../lib/windowClock";
import { logActivity } from "./activityLog";
import { followSecondTurns } from "./countdownTurns";
import { openOutputWindow } from "./outputWindows";
import {
  createTimerEngine,
  TIMER_CHANNEL,
  TIMER_STORAGE_KEY,
  type TimerActions,
} from "./timerEngine";
import {
  remainingSeconds,
  timerColour,
  timerState,
  type TimerColour,
  type TimerState,
} from "./timerReadout";
import type { TimerSnapshot, WarningPreference } from "./timerSnapshot";

export { formatClock } from "../lib/formatClock";
export {
  closeAllOutputWindows,
  closeOutputWindow,
  listMonitors,
  openOutputWindow,
  type OutputWindow,
} from "./outputWindows";
export {
  TIMER_CHANNEL,
  TIMER_STORAGE_KEY,
  type DisplayWindow,
  type TimerActions,
} from "./timerEngine";
export {
  remainingSeconds,
  timerColour,
  timerState,
  warningThresholds,
  type TimerColour,
  type TimerState,
  type WarningThresholds,
} from "./timerReadout";
export {
  initialTimerSnapshot,
  type DisplayMode,
  type TimerSnapshot,
  type WarningMode,
  type WarningPreference,
} from "./timerSnapshot";

export interface TimerView {
  snapshot: TimerSnapshot;
  remaining: number;
  state: TimerState;
  colour: TimerColour;
  message: string;
  actions: TimerActions;
}

const engine = createTimerEngine({
  channel: createStateChannel(TIMER_CHANNEL, TIMER_STORAGE_KEY),
  now: () => Date.now(),
  random: () => Math.random(),
  log: (category, action, detail) => logActivity(category, action, detail),
  schedule: (task, delayMs) => void setTimeout(task, delayMs),
  isDesktopHost,
  openOutputWindow,
});

export const timerStore = engine.actions;
export const ensureTimerStarted = (): void => engine.ensureStarted();
export const getTimerSnapshot = (): TimerSnapshot => engine.getSnapshot();
// For readers outside a page's render (other stores, click handlers): a window where no page
// has shown the timer yet still reads the stored countdown, not the initial one.
export function startedTimerSnapshot(): TimerSnapshot {
  ensureTimerStarted();
  return getTimerSnapshot();
}
export const subscribeTimer = (listener: () => void): (() => void) => engine.subscribe(listener);
export const setWarningProvider = (provider: () => WarningPreference): void =>
  engine.setWarningProvider(provider);
export const openDisplay = engine.openDisplay;

const REFRESH_MS = 100;

export function useTimerSnapshot(): TimerSnapshot {
  // Started before the first read: a page opened while the countdown runs must never see it
  // idle for one render and act on that (the live console would leave for the set-up page).
  ensureTimerStarted();
  return useSyncExternalStore(subscribeTimer, getTimerSnapshot, getTimerSnapshot);
}

// Re-reads the clock every 100 ms, and right at each turn of the shown seconds, only while the
// timer counts; paused and idle timers do not change on their own, so they cost nothing between
// renders.
export function useTimer(): TimerView {
  const snapshot = useTimerSnapshot();
  const { endsAt } = snapshot;
  const counting = endsAt !== null;
  const [, setTick] = useState(0);
  useEffect(() => {
    if (!counting) return;
    const refresh = setInterval(() => setTick((tick) => tick + 1), REFRESH_MS);
    return () => clearInterval(refresh);
  }, [counting]);
  useEffect(() => {
    if (endsAt === null) return;
    // Drawn within the turn's own task, so no other queued work comes between the turn and
    // the new text.
    const redraw = () => flushSync(() => setTick((tick) => tick + 1));
    return followSecondTurns(endsAt, redraw, windowClock);
  }, [endsAt]);
  const now = Date.now();
  return {
    snapshot,
    remaining: remainingSeconds(snapshot, now),
    state: timerState(snapshot, now),
    colour: timerColour(snapshot, now),
    message: snapshot.message,
    actions: timerStore,
  };
}
