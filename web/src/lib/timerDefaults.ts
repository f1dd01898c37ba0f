// What the settings page's timer defaults write: the quick timer's length and the custom warning
// times, read from what the operator typed.
import type { AppSettings } from "../stores/appSettings";
import { validateWarningTimes } from "../stores/settingsValidation";
import { parseDuration } from "./programmeTime";

// A quick timer shorter than a minute is of no use on stage.
export const SHORTEST_QUICK_TIMER_SECONDS = 60;

export function quickTimerSeconds(seconds: number): number {
  return Math.max(SHORTEST_QUICK_TIMER_SECONDS, seconds);
}

export type WarningTimesCheck =
  | { message: string }
  | { message: null; patch: Pick<AppSettings, "customAmberAt" | "customBlinkAt"> };

// Both fields are checked together, and written together, so the store never holds an amber
// time and a blinking-amber time that disagree.
export function checkWarningTimes(amberText: string, blinkText: string): WarningTimesCheck {
  const amberAt = parseDuration(amberText);
  const blinkAt = parseDuration(blinkText);
  if (amberAt === null || blinkAt === null) {
    return { message: "Enter warning times as mm:ss (or whole minutes)." };
  }
  const message = validateWarningTimes(amberAt, blinkAt);
  if (message !== null) return { message };
  return { message: null, patch: { customAmberAt: amberAt, customBlinkAt: blinkAt } };
}
