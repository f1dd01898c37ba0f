import { describe, expect, it } from "vitest";
import { validateMessagePreset, validateWarningTimes } from "./settingsValidation";

const ZERO = "Warning times must be greater than 00:00.";
const ORDER =
  "Blinking amber must start after amber — use a smaller time than the amber threshold.";

describe("validateWarningTimes", () => {
  it.each([
    [300, 180, null],
    [300, 300, ORDER],
    [300, 301, ORDER],
    [0, 10, ZERO],
    [300, -1, ZERO],
    [NaN, 60, ZERO],
  ])("amber %s, blink %s → %s", (amber, blink, text) => {
    expect(validateWarningTimes(amber, blink)).toBe(text);
  });
});

describe("validateMessagePreset", () => {
  const presets = ["WRAP UP", "5 MINUTES"];
  it.each([
    ["a new distinct message", "THANK YOU", null, null],
    ["a blank message", "   ", null, "Message cannot be blank."],
    ["41 characters", "x".repeat(41), null, "Keep messages short — 40 characters maximum."],
    ["40 characters with blanks around", ` ${"x".repeat(40)} `, null, null],
    ["a new copy in another case", "  wrap up  ", null, "That preset already exists."],
    ["entry 0 edited to its own text in another case", "Wrap Up", 0, null],
    ["entry 1 edited to entry 0's text", "wrap up", 1, "That preset already exists."],
  ])("%s", (_name, text, index, expected) => {
    expect(validateMessagePreset(text, presets, index)).toBe(expected);
  });
});
