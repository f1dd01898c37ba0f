// The operator's preferences, their defaults, and the rules that every stored or received copy
// passes before any reader sees it: a restored or hand-edited value never reaches a page invalid.
import { detectTimeFormat, detectTimeZone, type TimeFormat } from "../lib/localeTime";
import type { WarningMode, WarningPreference } from "./timerSnapshot";

export type { TimeFormat } from "../lib/localeTime";
export type TickerSpeed = "slow" | "normal" | "fast";
export type MessageSize = "small" | "medium" | "large";
export type TickerPosition = "top" | "bottom";

export interface WarningColours {
  green: string;
  amber: string;
  red: string;
}

export interface AppSettings {
  systemTimeZone: string;
  organisationName: string;
  organisationLogoDataUrl: string | null;
  reportAccentColor: string;
  timeFormat: TimeFormat;
  defaultQuickTimerSeconds: number;
  warningMode: WarningMode;
  customAmberAt: number;
  customBlinkAt: number;
  colours: WarningColours;
  warningPulse: boolean;
  messagePresets: string[];
  tickerSpeed: TickerSpeed;
  messageSize: MessageSize;
  tickerPosition: TickerPosition;
  proPresenterEnabled: boolean;
  proPresenterHost: string;
  proPresenterPort: number;
  proPresenterLaunchMacroId: string;
  proPresenterEndMacroId: string;
}

export interface SettingsState {
  revision: number;
  updatedAt: number;
  settings: AppSettings;
  // Whether this window has loaded the store; each window keeps its own.
  ready: boolean;
}

export const defaultMessagePresets: readonly string[] = Object.freeze([
  "WRAP UP",
  "5 MINUTES",
  "2 MINUTES",
  "PLEASE FINISH",
]);

export const defaultColours: Readonly<WarningColours> = Object.freeze({
  green: "#22c55e",
  amber: "#f59e0b",
  red: "#ef4444",
});

const DEFAULT_ACCENT = "#087a38";
const DEFAULT_HOST = "127.0.0.1";
const DEFAULT_PORT = 50001;
const DEFAULT_QUICK_TIMER_SECONDS = 1200;
const DEFAULT_AMBER_AT = 300;
const DEFAULT_BLINK_AT = 180;
export const LOGO_PREFIX = "data:image/jpeg;base64,";
export const LOGO_MAX_LENGTH = 950_000;

export function defaultSettings(): AppSettings {
  return {
    systemTimeZone: detectTimeZone(),
    organisationName: "",
    organisationLogoDataUrl: null,
    reportAccentColor: DEFAULT_ACCENT,
    timeFormat: detectTimeFormat(),
    defaultQuickTimerSeconds: DEFAULT_QUICK_TIMER_SECONDS,
    warningMode: "automatic",
    customAmberAt: DEFAULT_AMBER_AT,
    customBlinkAt: DEFAULT_BLINK_AT,
    colours: { ...defaultColours },
    warningPulse: true,
    messagePresets: [...defaultMessagePresets],
    tickerSpeed: "normal",
    messageSize: "medium",
    tickerPosition: "bottom",
    proPresenterEnabled: false,
    proPresenterHost: DEFAULT_HOST,
    proPresenterPort: DEFAULT_PORT,
    proPresenterLaunchMacroId: "",
    proPresenterEndMacroId: "",
  };
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isHexColour = (value: unknown): value is string =>
  typeof value === "string" && /^#[0-9a-f]{6}$/i.test(value);
const isWholeNumber = (value: unknown): value is number => Number.isInteger(value);
const oneOf = <T extends string>(value: unknown, allowed: readonly T[], fallback: T): T =>
  allowed.includes(value as T) ? (value as T) : fallback;
const strictBoolean = (value: unknown, fallback: boolean) =>
  typeof value === "boolean" ? value : fallback;
const textCut = (value: unknown, limit: number) =>
  typeof value === "string" ? value.slice(0, limit) : "";

function warningTimes(
  amber: unknown,
  blink: unknown,
): Pick<AppSettings, "customAmberAt" | "customBlinkAt"> {
  const valid = isWholeNumber(amber) && isWholeNumber(blink) && blink > 0 && blink < amber;
  return valid
    ? { customAmberAt: amber, customBlinkAt: blink }
    : { customAmberAt: DEFAULT_AMBER_AT, customBlinkAt: DEFAULT_BLINK_AT };
}

function colours(value: unknown): WarningColours {
  const stored = isRecord(value) ? value : {};
  const merged: Record<string, unknown> = { ...defaultColours, ...stored };
  for (const key of Object.keys(defaultColours) as (keyof WarningColours)[]) {
    if (!isHexColour(merged[key])) merged[key] = defaultColours[key];
  }
  return merged as unknown as WarningColours;
}

function messagePresets(value: unknown): string[] {
  if (!Array.isArray(value)) return [...defaultMessagePresets];
  return value.filter((entry): entry is string => typeof entry === "string" && entry.trim() !== "");
}

// Every field checked for type and range; fields beyond the known ones travel along unchanged.
export function normaliseAppSettings(value: Record<string, unknown>): AppSettings {
  const defaults = defaultSettings();
  const merged: Record<string, unknown> = { ...defaults, ...value };
  const host = typeof merged.proPresenterHost === "string" ? merged.proPresenterHost.trim() : "";
  const port = merged.proPresenterPort;
  const logo = merged.organisationLogoDataUrl;
  const quickTimer = merged.defaultQuickTimerSeconds;
  return {
    ...merged,
    systemTimeZone: defaults.systemTimeZone,
    organisationName:
      typeof merged.organisationName === "string"
        ? merged.organisationName.trim().slice(0, 80)
        : "",
    organisationLogoDataUrl:
      typeof logo === "string" && logo.startsWith(LOGO_PREFIX) && logo.length <= LOGO_MAX_LENGTH
        ? logo
        : null,
    reportAccentColor: isHexColour(merged.reportAccentColor)
      ? merged.reportAccentColor
      : DEFAULT_ACCENT,
    timeFormat: oneOf(merged.timeFormat, ["12h", "24h"], defaults.timeFormat),
    defaultQuickTimerSeconds:
      isWholeNumber(quickTimer) && quickTimer >= 60 ? quickTimer : DEFAULT_QUICK_TIMER_SECONDS,
    warningMode: oneOf(merged.warningMode, ["automatic", "custom"], "automatic"),
    ...warningTimes(merged.customAmberAt, merged.customBlinkAt),
    colours: colours(merged.colours),
    warningPulse: strictBoolean(merged.warningPulse, true),
    messagePresets: messagePresets(merged.messagePresets),
    tickerSpeed: oneOf(merged.tickerSpeed, ["slow", "normal", "fast"], "normal"),
    messageSize: oneOf(merged.messageSize, ["small", "medium", "large"], "medium"),
    tickerPosition: oneOf(merged.tickerPosition, ["top", "bottom"], "bottom"),
    proPresenterEnabled: strictBoolean(merged.proPresenterEnabled, false),
    proPresenterHost: host === "" ? DEFAULT_HOST : host.slice(0, 253),
    proPresenterPort: isWholeNumber(port) && port >= 1 && port <= 65535 ? port : DEFAULT_PORT,
    proPresenterLaunchMacroId: textCut(merged.proPresenterLaunchMacroId, 200),
    proPresenterEndMacroId: textCut(merged.proPresenterEndMacroId, 200),
  };
}

// This window's own change: checked like a received copy, except the ProPresenter address,
// which keeps what the operator typed. An emptied host field must stay empty (the blank-host
// fallback is for copies loaded or received), and an out-of-range port must reach the
// connection test rather than be swapped for the default; other windows still normalise both.
export function committedAppSettings(merged: Record<string, unknown>): AppSettings {
  const settings = normaliseAppSettings(merged);
  const host = merged.proPresenterHost;
  const port = merged.proPresenterPort;
  return {
    ...settings,
    ...(typeof host === "string" && { proPresenterHost: host }),
    ...(typeof port === "number" && Number.isFinite(port) && { proPresenterPort: port }),
  };
}

// A stored or received copy made safe to hold, or null when it is no settings state at all.
export function normaliseSettingsState(value: unknown): SettingsState | null {
  if (!isRecord(value) || typeof value.revision !== "number" || !Number.isFinite(value.revision))
    return null;
  if (!isRecord(value.settings)) return null;
  return {
    revision: value.revision,
    updatedAt:
      typeof value.updatedAt === "number" && Number.isFinite(value.updatedAt) ? value.updatedAt : 0,
    settings: normaliseAppSettings(value.settings),
    ready: false,
  };
}

// Newer means a higher revision, or the same revision changed later. Taking either number
// alone lets two windows swap their copies and stay out of step.
export function isNewerSettingsState(incoming: SettingsState, current: SettingsState): boolean {
  if (incoming.revision !== current.revision) return incoming.revision > current.revision;
  return incoming.updatedAt > current.updatedAt;
}

export function warningPreferenceOf(settings: AppSettings): WarningPreference {
  return settings.warningMode === "custom"
    ? { mode: "custom", amberAt: settings.customAmberAt, blinkAt: settings.customBlinkAt }
    : { mode: "automatic" };
}
