import { describe, expect, it } from "vitest";
import {
  addDays,
  addSecondsToClock,
  clockWithDayOffset,
  currentClockTime,
  formatDurationClock,
  formatDurationShort,
  formatLongDate,
  formatVariance,
  isInPast,
  localDateTime,
  parseDuration,
  todayDate,
} from "./programmeTime";

describe("parseDuration", () => {
  it.each([
    ["5", 300],
    ["05:00", 300],
    ["1:02:03", 3723],
    ["1:75", 135],
    [" 1 : 30 ", 90],
    ["90", 5400],
    ["5m", null],
    ["123:00", null],
    ["1:2:3:4", null],
    ["1:", null],
    ["", null],
    ["   ", null],
  ])("%j gives %j", (text, seconds) => {
    expect(parseDuration(text)).toBe(seconds);
  });
});

describe("formatDurationClock", () => {
  it.each([
    [0, "00:00"],
    [59.5, "01:00"],
    [300, "05:00"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [5430, "1:30:30"],
    [-20, "00:00"],
    [Number.NaN, "00:00"],
  ])("%d s reads %s", (seconds, text) => {
    expect(formatDurationClock(seconds)).toBe(text);
  });
});

describe("formatDurationShort", () => {
  it.each([
    [5400, "1h 30m"],
    [3600, "1h"],
    [45, "1m"],
    [3599, "60m"],
    [7199, "2h"],
    [7170, "2h"],
    [0, "0m"],
    [-90, "0m"],
  ])("%d s reads %s", (seconds, text) => {
    expect(formatDurationShort(seconds)).toBe(text);
  });
});

describe("formatVariance", () => {
  it.each([
    [0, "0 MIN"],
    [29, "0 MIN"],
    [30, "1 MIN"],
    [-300, "5 MIN"],
    [3600, "1 HR"],
    [3900, "1 HR 5 MIN"],
    [-5430, "1 HR 31 MIN"],
  ])("%d s reads %s", (seconds, text) => {
    expect(formatVariance(seconds)).toBe(text);
  });
});

describe("clock arithmetic", () => {
  it.each([
    ["23:30", 5400, { time: "01:00", dayOffset: 1 }],
    ["9:05", 600, { time: "09:15", dayOffset: 0 }],
    ["10:00", 29, { time: "10:00", dayOffset: 0 }],
    ["10:00", 30, { time: "10:01", dayOffset: 0 }],
    ["00:10", -1200, { time: "23:50", dayOffset: -1 }],
    ["10:00", 2 * 86_400, { time: "10:00", dayOffset: 2 }],
    ["10", 60, null],
    ["10:5", 60, null],
    ["", 60, null],
  ])("%s plus %d s", (clock, seconds, expected) => {
    expect(clockWithDayOffset(clock, seconds)).toEqual(expected);
    expect(addSecondsToClock(clock, seconds)).toBe(expected?.time ?? null);
  });
});

describe("dates", () => {
  const at = (text: string) => new Date(text).getTime();

  it("reads today and the clock time in local time", () => {
    const instant = at("2026-03-07T09:41:59");
    expect(todayDate(instant)).toBe("2026-03-07");
    expect(currentClockTime(instant)).toBe("09:41");
  });

  it.each([
    ["2026-03-07", /^Saturday,? 7 March 2026$/],
    ["2024-02-29", /^Thursday,? 29 February 2024$/],
  ])("writes %s in long form", (date, form) => {
    expect(formatLongDate(date)).toMatch(form);
  });

  it.each(["", "2026-02-30", "2026-3-7", "07/03/2026"])("has no long form for %j", (date) => {
    expect(formatLongDate(date)).toBeNull();
  });

  it.each([
    ["2026-03-07", "9:30", at("2026-03-07T09:30:00")],
    ["2026-03-07", "23:59", at("2026-03-07T23:59:00")],
    ["2026-03-07", "24:00", null],
    ["2026-03-07", "9.30", null],
    ["2026-13-01", "09:30", null],
    ["", "09:30", null],
  ])("localDateTime(%j, %j)", (date, time, expected) => {
    expect(localDateTime(date, time)?.getTime() ?? null).toBe(expected);
  });

  it.each([
    ["09:40", true],
    ["09:41", false],
    ["09:42", false],
    ["nine", false],
  ])("at 09:41:30 the start %s lies in the past: %s", (time, past) => {
    expect(isInPast("2026-03-07", time, at("2026-03-07T09:41:30"))).toBe(past);
  });

  it.each([
    ["2026-03-07", 1, "2026-03-08"],
    ["2026-02-28", 1, "2026-03-01"],
    ["2026-12-31", 1, "2027-01-01"],
    ["2026-03-01", -1, "2026-02-28"],
    ["someday", 1, "someday"],
  ])("%s plus %d days is %s", (date, days, expected) => {
    expect(addDays(date, days)).toBe(expected);
  });
});
