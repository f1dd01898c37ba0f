import { describe, expect, it } from "vitest";
import { checkWarningTimes, quickTimerSeconds } from "./timerDefaults";

const FORMAT = "Enter warning times as mm:ss (or whole minutes).";
const ZERO = "Warning times must be greater than 00:00.";
const ORDER =
  "Blinking amber must start after amber — use a smaller time than the amber threshold.";

describe("checkWarningTimes", () => {
  it.each([
    ["1:00", "2:00", ORDER],
    ["3:00", "3:00", ORDER],
    ["abc", "3:00", FORMAT],
    ["5:00", "", FORMAT],
    ["0:00", "3:00", ZERO],
    ["5:00", "0:00", ZERO],
  ])("amber %j, blinking amber %j: %s", (amber, blink, message) => {
    expect(checkWarningTimes(amber, blink)).toEqual({ message });
  });

  it.each([
    ["5:00", "3:00", 300, 180],
    ["10", " 2:30 ", 600, 150],
  ])("amber %j, blinking amber %j: both written", (amber, blink, customAmberAt, customBlinkAt) => {
    expect(checkWarningTimes(amber, blink)).toEqual({
      message: null,
      patch: { customAmberAt, customBlinkAt },
    });
  });
});

it("a quick timer is never shorter than a minute", () => {
  expect([0, 30, 60, 61, 1500].map(quickTimerSeconds)).toEqual([60, 60, 60, 61, 1500]);
});
