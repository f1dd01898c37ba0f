import { describe, expect, it, vi } from "vitest";
import * as localeTime from "../lib/localeTime";
import {
  defaultSettings,
  isNewerSettingsState,
  normaliseSettingsState,
  warningPreferenceOf,
  type AppSettings,
  type SettingsState,
} from "./appSettings";

const normalised = (settings: Record<string, unknown>) =>
  normaliseSettingsState({ revision: 1, updatedAt: 10, settings })!.settings;

describe("normalising stored or received settings", () => {
  const jpeg = "data:image/jpeg;base64,";
  it.each<[string, Record<string, unknown>, Partial<AppSettings>]>([
    [
      "organisation name cut to 80",
      { organisationName: "  " + "n".repeat(100) },
      { organisationName: "n".repeat(80) },
    ],
    ["organisation name not text", { organisationName: 7 }, { organisationName: "" }],
    [
      "a PNG logo",
      { organisationLogoDataUrl: "data:image/png;base64,AAAA" },
      { organisationLogoDataUrl: null },
    ],
    [
      "a JPEG logo at the limit",
      { organisationLogoDataUrl: jpeg.padEnd(950_000, "A") },
      { organisationLogoDataUrl: jpeg.padEnd(950_000, "A") },
    ],
    [
      "a JPEG logo over the limit",
      { organisationLogoDataUrl: jpeg.padEnd(950_001, "A") },
      { organisationLogoDataUrl: null },
    ],
    ["a short accent colour", { reportAccentColor: "#FFF" }, { reportAccentColor: "#087a38" }],
    [
      "an upper-case accent colour",
      { reportAccentColor: "#ABCDEF" },
      { reportAccentColor: "#ABCDEF" },
    ],
    ["an unknown time format", { timeFormat: "36h" }, { timeFormat: "24h" }],
    [
      "a quick timer of 59 seconds",
      { defaultQuickTimerSeconds: 59 },
      { defaultQuickTimerSeconds: 1200 },
    ],
    [
      "a quick timer of 90.5 seconds",
      { defaultQuickTimerSeconds: 90.5 },
      { defaultQuickTimerSeconds: 1200 },
    ],
    [
      "a quick timer given as text",
      { defaultQuickTimerSeconds: "600" },
      { defaultQuickTimerSeconds: 1200 },
    ],
    [
      "a quick timer of 60 seconds",
      { defaultQuickTimerSeconds: 60 },
      { defaultQuickTimerSeconds: 60 },
    ],
    ["an unknown warning mode", { warningMode: "loud" }, { warningMode: "automatic" }],
    [
      "valid custom times",
      { customAmberAt: 240, customBlinkAt: 60 },
      { customAmberAt: 240, customBlinkAt: 60 },
    ],
    [
      "blink equal to amber",
      { customAmberAt: 120, customBlinkAt: 120 },
      { customAmberAt: 300, customBlinkAt: 180 },
    ],
    [
      "blink of zero",
      { customAmberAt: 120, customBlinkAt: 0 },
      { customAmberAt: 300, customBlinkAt: 180 },
    ],
    [
      "fractional amber",
      { customAmberAt: 120.5, customBlinkAt: 60 },
      { customAmberAt: 300, customBlinkAt: 180 },
    ],
    [
      "amber that was NaN",
      { customAmberAt: null, customBlinkAt: 60 },
      { customAmberAt: 300, customBlinkAt: 180 },
    ],
    [
      "colours overlaid key by key",
      { colours: { green: "#00ff00", amber: "orange", red: 5 } },
      { colours: { green: "#00ff00", amber: "#f59e0b", red: "#ef4444" } },
    ],
    [
      "colours that are no object",
      { colours: "red" },
      { colours: { green: "#22c55e", amber: "#f59e0b", red: "#ef4444" } },
    ],
    ["pulse as text", { warningPulse: "false" }, { warningPulse: true }],
    ["pulse off", { warningPulse: false }, { warningPulse: false }],
    [
      "presets with blanks and numbers",
      { messagePresets: ["A", "  ", 5, " B "] },
      { messagePresets: ["A", " B "] },
    ],
    [
      "presets that are no list",
      { messagePresets: "WRAP UP" },
      { messagePresets: ["WRAP UP", "5 MINUTES", "2 MINUTES", "PLEASE FINISH"] },
    ],
    ["an unknown ticker speed", { tickerSpeed: "warp" }, { tickerSpeed: "normal" }],
    ["an unknown message size", { messageSize: "huge" }, { messageSize: "medium" }],
    ["an unknown ticker position", { tickerPosition: "left" }, { tickerPosition: "bottom" }],
    ["ProPresenter switch as a number", { proPresenterEnabled: 1 }, { proPresenterEnabled: false }],
    ["a host of spaces", { proPresenterHost: "   " }, { proPresenterHost: "127.0.0.1" }],
    [
      "a host with blanks around",
      { proPresenterHost: " pp.local ", proPresenterPort: 1 },
      { proPresenterHost: "pp.local", proPresenterPort: 1 },
    ],
    ["a long host", { proPresenterHost: "h".repeat(300) }, { proPresenterHost: "h".repeat(253) }],
    ["port 0", { proPresenterPort: 0 }, { proPresenterPort: 50001 }],
    ["port 70000", { proPresenterPort: 70000 }, { proPresenterPort: 50001 }],
    ["port 50001.5", { proPresenterPort: 50001.5 }, { proPresenterPort: 50001 }],
    ["port 65535", { proPresenterPort: 65535 }, { proPresenterPort: 65535 }],
    [
      "a macro id of 300 characters",
      { proPresenterLaunchMacroId: "m".repeat(300) },
      { proPresenterLaunchMacroId: "m".repeat(200) },
    ],
    ["a macro id that is no text", { proPresenterEndMacroId: 42 }, { proPresenterEndMacroId: "" }],
  ])("%s", (_name, stored, expected) => {
    vi.spyOn(localeTime, "detectTimeFormat").mockReturnValue("24h");
    expect(normalised(stored)).toMatchObject(expected);
  });

  it("fills missing fields with defaults, carries unknown ones, and always re-detects the time zone", () => {
    vi.spyOn(localeTime, "detectTimeZone").mockReturnValue("Europe/Oslo");
    const settings = normalised({
      systemTimeZone: "Pacific/Fiji",
      futureFlag: { a: 1 },
      timeFormat: "12h",
    });
    expect(settings).toEqual({ ...defaultSettings(), timeFormat: "12h", futureFlag: { a: 1 } });
    expect(settings.systemTimeZone).toBe("Europe/Oslo");
  });

  it.each([
    ["not an object", "settings"],
    ["a revision given as text", { revision: "2", settings: {} }],
    ["a revision that is not finite", { revision: Infinity, settings: {} }],
    ["no settings", { revision: 2 }],
    ["settings that are no object", { revision: 2, settings: "dark" }],
  ])("refuses %s", (_name, value) => {
    expect(normaliseSettingsState(value)).toBeNull();
  });

  it("takes a change time of 0 when it is missing and never takes the sender's ready flag", () => {
    expect(normaliseSettingsState({ revision: 2, settings: {}, ready: true })).toMatchObject({
      revision: 2,
      updatedAt: 0,
      ready: false,
    });
  });
});

describe("which copy is newer", () => {
  const state = (revision: number, updatedAt: number): SettingsState => ({
    revision,
    updatedAt,
    settings: defaultSettings(),
    ready: true,
  });
  it.each([
    ["a higher revision with an older change", state(6, 100), true],
    ["a lower revision with a newer change", state(3, 9999), false],
    ["the same revision changed later", state(5, 1001), true],
    ["the same revision changed at the same time", state(5, 1000), false],
    ["the same revision changed earlier", state(5, 999), false],
  ])("%s → %s", (_name, incoming, newer) => {
    expect(isNewerSettingsState(incoming, state(5, 1000))).toBe(newer);
  });
});

describe("warning preference for the timer", () => {
  it.each([
    [
      "custom",
      { warningMode: "custom", customAmberAt: 240, customBlinkAt: 60 },
      { mode: "custom", amberAt: 240, blinkAt: 60 },
    ],
    [
      "automatic",
      { warningMode: "automatic", customAmberAt: 240, customBlinkAt: 60 },
      { mode: "automatic" },
    ],
  ] as const)("%s", (_name, fields, preference) => {
    expect(warningPreferenceOf({ ...defaultSettings(), ...fields })).toEqual(preference);
  });
});
