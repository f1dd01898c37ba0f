// The settings of this window: the engine wired to the real channel and clock, the hook pages
// use, the time formatters that follow the chosen format, and the timer's warning feed.
import type { TimeFormat } from "../lib/localeTime";
import { createStateChannel } from "../lib/stateChannel";
import { clockTextIn, instantTimeIn, timeOfDayText } from "../lib/timeOfDay";
import { warningPreferenceOf, type AppSettings, type SettingsState } from "./appSettings";
import {
  createSettingsEngine,
  SETTINGS_CHANNEL,
  SETTINGS_STORAGE_KEY,
  type SettingsActions,
} from "./settingsEngine";
import { setWarningProvider } from "./timerStore";
import { useStartedStore } from "./useStartedStore";

export { detectTimeFormat, detectTimeZone, type TimeFormat } from "../lib/localeTime";
export {
  defaultColours,
  defaultMessagePresets,
  defaultSettings,
  normaliseSettingsState,
  type AppSettings,
  type MessageSize,
  type SettingsState,
  type TickerPosition,
  type TickerSpeed,
  type WarningColours,
} from "./appSettings";
export { SETTINGS_CHANNEL, SETTINGS_STORAGE_KEY, type SettingsActions } from "./settingsEngine";
export {
  MESSAGE_PRESET_MAX_LENGTH,
  validateMessagePreset,
  validateWarningTimes,
} from "./settingsValidation";

const engine = createSettingsEngine({
  channel: createStateChannel(SETTINGS_CHANNEL, SETTINGS_STORAGE_KEY),
  now: () => Date.now(),
});

export const settingsStore = engine.actions;
export const ensureSettingsStarted = (): void => engine.ensureStarted();
export const getSettingsState = (): SettingsState => engine.getState();
export const getSettings = (): AppSettings => engine.getState().settings;
export const subscribeSettings = (listener: () => void): (() => void) => engine.subscribe(listener);

// The timer asks when a duration is set or a timer starts; a window that never opened a
// settings page must still use the operator's stored thresholds, so the store starts here.
setWarningProvider(() => {
  ensureSettingsStarted();
  return warningPreferenceOf(getSettings());
});

export interface SettingsView {
  settings: AppSettings;
  ready: boolean;
  actions: SettingsActions;
}

export function useSettings(): SettingsView {
  const state = useStartedStore(subscribeSettings, getSettingsState, ensureSettingsStarted);
  return { settings: state.settings, ready: state.ready, actions: settingsStore };
}

export function formatTimeOfDay(hours: number, minutes: number, format?: TimeFormat): string {
  return timeOfDayText(hours, minutes, format ?? getSettings().timeFormat);
}

export function formatClockText(text: string, format?: TimeFormat): string {
  return clockTextIn(text, format ?? getSettings().timeFormat);
}

export function formatInstantTime(epochMs: number | null | undefined, format?: TimeFormat): string {
  return instantTimeIn(epochMs, format ?? getSettings().timeFormat);
}
