import { describe, expect, it } from "vitest";
import { formatClock } from "./formatClock";

describe("formatClock", () => {
  it.each([
    [1200, "20:00"],
    [0, "00:00"],
    [59.99, "00:59"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [3725, "1:02:05"],
    [36000, "10:00:00"],
    [-75.4, "-01:15"],
    [-0.4, "-00:00"],
    [-3725, "-1:02:05"],
  ])("%d s reads %s", (seconds, text) => {
    expect(formatClock(seconds)).toBe(text);
  });
});
