// The main timer's whole state, and the rule by which a window takes a copy from elsewhere.
import { newRecordId } from "../lib/recordId";

export type DisplayMode = "timer" | "message";
export type WarningMode = "automatic" | "custom";

export interface TimerSnapshot {
  sessionId: string;
  revision: number;
  updatedAt: number;
  originalDuration: number;
  storedRemaining: number;
  // The instant the countdown reaches zero; null while not counting.
  endsAt: number | null;
  startedAt: number | null;
  pausedAt: number | null;
  live: boolean;
  message: string;
  displayMode: DisplayMode;
  warningMode: WarningMode;
  customAmberAt: number | null;
  customBlinkAt: number | null;
}

export type WarningPreference =
  { mode: "custom"; amberAt: number; blinkAt: number } | { mode: "automatic" };

export const initialTimerSnapshot: Readonly<TimerSnapshot> = Object.freeze({
  sessionId: "dv-initial",
  revision: 0,
  updatedAt: 0,
  originalDuration: 1200,
  storedRemaining: 1200,
  endsAt: null,
  startedAt: null,
  pausedAt: null,
  live: false,
  message: "",
  displayMode: "timer",
  warningMode: "automatic",
  customAmberAt: null,
  customBlinkAt: null,
});

export function newSessionId(now: number, random: () => number = Math.random): string {
  return newRecordId("dv", now, random);
}

const numberFields = ["revision", "updatedAt", "originalDuration", "storedRemaining"] as const;
const nullableNumberFields = [
  "endsAt",
  "startedAt",
  "pausedAt",
  "customAmberAt",
  "customBlinkAt",
] as const;

// A copy whose numbers are not finite (NaN is written as null in JSON) would show "NaN:NaN"
// on every stage display, so it is never taken.
function hasFiniteNumbers(snapshot: Record<string, unknown>): boolean {
  return (
    numberFields.every((field) => Number.isFinite(snapshot[field])) &&
    nullableNumberFields.every(
      (field) => snapshot[field] === null || Number.isFinite(snapshot[field]),
    )
  );
}

// The incoming copy overlaid on the initial snapshot when it is newer than the held one, else
// null. Same run (or same change time): the higher revision wins; otherwise the later change.
export function takeIncomingSnapshot(held: TimerSnapshot, incoming: unknown): TimerSnapshot | null {
  if (typeof incoming !== "object" || incoming === null || Array.isArray(incoming)) return null;
  if (typeof (incoming as { revision?: unknown }).revision !== "number") return null;
  const candidate = { ...initialTimerSnapshot, ...incoming } as TimerSnapshot;
  if (!hasFiniteNumbers(candidate as unknown as Record<string, unknown>)) return null;
  const sameRun = candidate.sessionId === held.sessionId || candidate.updatedAt === held.updatedAt;
  const newer = sameRun ? candidate.revision > held.revision : candidate.updatedAt > held.updatedAt;
  return newer ? candidate : null;
}
