import { describe, expect, it } from "vitest";
import { clockTextIn, instantTimeIn, timeOfDayText } from "./timeOfDay";

describe("time of day", () => {
  it.each([
    [0, 5, "12h", "12:05 AM"],
    [9, 5, "12h", "9:05 AM"],
    [12, 30, "12h", "12:30 PM"],
    [13, 0, "12h", "1:00 PM"],
    [23, 59, "12h", "11:59 PM"],
    [13, 0, "24h", "13:00"],
    [9, 5, "24h", "09:05"],
    [0, 0, "24h", "00:00"],
  ] as const)("%d h %d min in %s reads %s", (hours, minutes, format, text) => {
    expect(timeOfDayText(hours, minutes, format)).toBe(text);
  });

  it.each([
    ["", "12h", "—"],
    ["9:05", "12h", "9:05 AM"],
    ["09:05", "24h", "09:05"],
    ["18:30", "12h", "6:30 PM"],
    ["soon", "24h", "soon"],
    ["9:5", "12h", "9:5"],
    ["123:00", "24h", "123:00"],
  ] as const)("clock text %j in %s reads %s", (text, format, shown) => {
    expect(clockTextIn(text, format)).toBe(shown);
  });

  it.each([
    [null, "—"],
    [undefined, "—"],
    [NaN, "—"],
    [new Date(2025, 5, 1, 14, 7).getTime(), "2:07 PM"],
  ])("instant %s reads %s", (instant, shown) => {
    expect(instantTimeIn(instant, "12h")).toBe(shown);
  });
});
