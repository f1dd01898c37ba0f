// What every reader derives from a snapshot at a given moment. The timer never ticks: a
// counting timer only stores when it reaches zero.
import type { TimerSnapshot } from "./timerSnapshot";

export type TimerState = "idle" | "running" | "paused" | "overtime";
export type TimerColour = "green" | "amber" | "amber-pulse" | "red";

export interface WarningThresholds {
  amber: number | null;
  blink: number;
}

// Minutes at most → amber and blinking-amber seconds; the last row covers every longer timer.
const automaticThresholds: readonly { upToMinutes: number; amber: number | null; blink: number }[] =
  [
    { upToMinutes: 5, amber: null, blink: 120 },
    { upToMinutes: 10, amber: 180, blink: 120 },
    { upToMinutes: 20, amber: 300, blink: 180 },
    { upToMinutes: 30, amber: 420, blink: 180 },
    { upToMinutes: 60, amber: 600, blink: 300 },
    { upToMinutes: Infinity, amber: 900, blink: 300 },
  ];

export function remainingSeconds(snapshot: TimerSnapshot, now: number = Date.now()): number {
  return snapshot.endsAt === null ? snapshot.storedRemaining : (snapshot.endsAt - now) / 1000;
}

export function timerState(snapshot: TimerSnapshot, now: number = Date.now()): TimerState {
  if (!snapshot.live) return "idle";
  if (remainingSeconds(snapshot, now) <= 0) return "overtime";
  return snapshot.endsAt === null ? "paused" : "running";
}

export const isWarningThreshold = (value: number | null): value is number =>
  typeof value === "number" && Number.isFinite(value) && value !== 0;

export function warningThresholds(snapshot: TimerSnapshot): WarningThresholds {
  const { warningMode, customAmberAt, customBlinkAt } = snapshot;
  if (
    warningMode === "custom" &&
    isWarningThreshold(customAmberAt) &&
    isWarningThreshold(customBlinkAt)
  ) {
    return { amber: customAmberAt, blink: customBlinkAt };
  }
  const minutes = snapshot.originalDuration / 60;
  const row = automaticThresholds.find((candidate) => minutes <= candidate.upToMinutes)!;
  return { amber: row.amber, blink: row.blink };
}

// The warning stage by the remaining time alone, whatever the state.
export function timerColour(snapshot: TimerSnapshot, now: number = Date.now()): TimerColour {
  const remaining = remainingSeconds(snapshot, now);
  const { amber, blink } = warningThresholds(snapshot);
  if (remaining <= 0) return "red";
  if (remaining <= blink) return "amber-pulse";
  if (amber !== null && remaining <= amber) return "amber";
  return "green";
}
