// The main timer's whole state, and the rule by which a window takes a copy from elsewhere.
import {
  isFiniteNumber,
  isFiniteOrNull,
  isOneOf,
  isRecord,
  isText,
  type Fields,
} from "../lib/fieldChecks";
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

const displayModes: readonly DisplayMode[] = ["timer", "message"];
const warningModes: readonly WarningMode[] = ["automatic", "custom"];

// A copy with a field of the wrong kind is never taken: numbers that are not finite (NaN is
// written as null in JSON) would show "NaN:NaN", and a message that is not text breaks every
// stage display.
function hasFieldsOfTheirKind(snapshot: Fields): boolean {
  return (
    numberFields.every((field) => isFiniteNumber(snapshot[field])) &&
    nullableNumberFields.every((field) => isFiniteOrNull(snapshot[field])) &&
    isText(snapshot.sessionId) &&
    isText(snapshot.message) &&
    typeof snapshot.live === "boolean" &&
    isOneOf(displayModes, snapshot.displayMode) &&
    isOneOf(warningModes, snapshot.warningMode)
  );
}

// The incoming copy overlaid on the initial snapshot when it is newer than the held one, else
// null. Same run (or same change time): the higher revision wins; otherwise the later change.
export function takeIncomingSnapshot(held: TimerSnapshot, incoming: unknown): TimerSnapshot | null {
  if (!isRecord(incoming) || typeof incoming.revision !== "number") return null;
  const fields: Fields = { ...initialTimerSnapshot, ...incoming };
  if (!hasFieldsOfTheirKind(fields)) return null;
  const candidate = fields as unknown as TimerSnapshot;
  const sameRun = candidate.sessionId === held.sessionId || candidate.updatedAt === held.updatedAt;
  const newer = sameRun ? candidate.revision > held.revision : candidate.updatedAt > held.updatedAt;
  return newer ? candidate : null;
}
