// The lengths the quick timer page may set: presets, the one-minute steps and the custom field.

export const PRESET_MINUTES = [5, 10, 15, 20, 30, 45, 60] as const;

export const SHORTEST_QUICK_TIMER_SECONDS = 60;
export const LONGEST_QUICK_TIMER_SECONDS = 86_400;

export function clampQuickTimerLength(seconds: number): number {
  return Math.min(LONGEST_QUICK_TIMER_SECONDS, Math.max(SHORTEST_QUICK_TIMER_SECONDS, seconds));
}

// Minutes, optionally with ":" and seconds; seconds above 59 simply add on.
const CUSTOM_LENGTH = /^(\d{1,3})(?::(\d{1,2}))?$/;

// The clamped length a custom text asks for, or null for a text that is no length.
export function customLength(text: string): number | null {
  const match = CUSTOM_LENGTH.exec(text.trim());
  if (match === null) return null;
  const seconds = Number(match[1]) * 60 + Number(match[2] ?? 0);
  return clampQuickTimerLength(seconds);
}
