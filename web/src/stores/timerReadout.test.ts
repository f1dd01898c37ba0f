import { describe, expect, it } from "vitest";
import { timerColour, timerState, warningThresholds } from "./timerReadout";
import { initialTimerSnapshot, type TimerSnapshot } from "./timerSnapshot";

const NOW = 1_700_000_000_000;

// An idle timer of the given length with the given time left: the colour ignores the state.
const idle = (
  originalDuration: number,
  storedRemaining: number,
  custom: Partial<TimerSnapshot> = {},
) => ({
  ...initialTimerSnapshot,
  originalDuration,
  storedRemaining,
  ...custom,
});

describe("warning colour", () => {
  it.each([
    ["a 5-minute timer has no amber", 300, 121, {}, "green"],
    ["a 5-minute timer blinks from 2 minutes", 300, 120, {}, "amber-pulse"],
    ["a 301-second timer turns amber at 3 minutes", 301, 180, {}, "amber"],
    ["a 301-second timer before 3 minutes", 301, 181, {}, "green"],
    ["a 10-minute timer blinks from 2 minutes", 600, 120, {}, "amber-pulse"],
    ["a 20-minute timer turns amber at 5 minutes", 1200, 300, {}, "amber"],
    ["a 20-minute timer blinks from 3 minutes", 1200, 180, {}, "amber-pulse"],
    ["a 30-minute timer turns amber at 7 minutes", 1800, 420, {}, "amber"],
    ["an hour timer turns amber at 10 minutes", 3600, 600, {}, "amber"],
    ["an hour timer blinks from 5 minutes", 3600, 300, {}, "amber-pulse"],
    ["a 3601-second timer turns amber at 15 minutes", 3601, 900, {}, "amber"],
    ["a 3601-second timer before 15 minutes", 3601, 901, {}, "green"],
    ["an idle 90-second timer", 90, 90, {}, "amber-pulse"],
    ["zero left", 600, 0, {}, "red"],
    ["overtime", 600, -5, {}, "red"],
    [
      "custom amber",
      3600,
      60,
      { warningMode: "custom", customAmberAt: 60, customBlinkAt: 30 },
      "amber",
    ],
    [
      "custom blink",
      3600,
      30,
      { warningMode: "custom", customAmberAt: 60, customBlinkAt: 30 },
      "amber-pulse",
    ],
    [
      "custom above amber",
      3600,
      61,
      { warningMode: "custom", customAmberAt: 60, customBlinkAt: 30 },
      "green",
    ],
    [
      "custom with blink 0 falls back",
      3600,
      600,
      { warningMode: "custom", customAmberAt: 60, customBlinkAt: 0 },
      "amber",
    ],
    [
      "custom values in automatic mode",
      3600,
      60,
      { customAmberAt: 90, customBlinkAt: 30 },
      "amber-pulse",
    ],
  ] as const)("%s", (_name, duration, remaining, custom, colour) => {
    expect(timerColour(idle(duration, remaining, custom as Partial<TimerSnapshot>), NOW)).toBe(
      colour,
    );
  });

  it("reads a counting timer from the clock", () => {
    const running = { ...idle(600, 600), live: true, endsAt: NOW + 120_000 };
    expect(timerColour(running, NOW)).toBe("amber-pulse");
    expect(timerColour(running, NOW - 60_000)).toBe("amber");
    expect(timerColour(running, NOW - 60_001)).toBe("green");
    expect(warningThresholds(running)).toEqual({ amber: 180, blink: 120 });
  });
});

describe("timer state", () => {
  it.each([
    ["not live", { live: false, endsAt: null, storedRemaining: 50 }, "idle"],
    ["counting", { live: true, endsAt: NOW + 1000 }, "running"],
    ["counting past zero", { live: true, endsAt: NOW }, "overtime"],
    ["paused", { live: true, endsAt: null, storedRemaining: 10 }, "paused"],
    ["paused in overtime", { live: true, endsAt: null, storedRemaining: -3 }, "overtime"],
  ] as const)("%s", (_name, fields, state) => {
    expect(timerState({ ...initialTimerSnapshot, ...fields }, NOW)).toBe(state);
  });
});
