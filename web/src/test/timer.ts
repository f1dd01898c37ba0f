// Test support: a main timer left in storage by an earlier page life, as a reload finds it.
import { TIMER_STORAGE_KEY } from "../stores/timerEngine";
import { initialTimerSnapshot, type TimerSnapshot } from "../stores/timerSnapshot";

// A countdown of `lengthSeconds` started so that `leftSeconds` remain at `now`.
export function storeRunningTimer(
  now: number,
  lengthSeconds: number,
  leftSeconds: number,
  overrides: Partial<TimerSnapshot> = {},
): TimerSnapshot {
  const snapshot: TimerSnapshot = {
    ...initialTimerSnapshot,
    sessionId: "dv-stored",
    revision: 3,
    updatedAt: now,
    originalDuration: lengthSeconds,
    storedRemaining: lengthSeconds,
    startedAt: now - (lengthSeconds - leftSeconds) * 1000,
    endsAt: now + leftSeconds * 1000,
    live: true,
    ...overrides,
  };
  localStorage.setItem(TIMER_STORAGE_KEY, JSON.stringify(snapshot));
  return snapshot;
}
