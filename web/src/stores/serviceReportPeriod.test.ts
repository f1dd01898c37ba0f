import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { serviceReport } from "../test/serviceReport";
import {
  isRangeValid,
  periodLabel,
  rangeProblem,
  reportsInPeriod,
  type ReportPeriodChoice,
  type ServiceReport,
} from "./serviceReports";

const NOW = Date.UTC(2026, 5, 15, 12, 0);
const MINUTE = 60_000;
const DAY = 86_400_000;

const startedAt = (id: string, actualStart: number) => serviceReport(id, [], { actualStart });
const ids = (reports: ServiceReport[]) => reports.map((report) => report.id);
const choice = (period: ReportPeriodChoice["period"], from = "", to = ""): ReportPeriodChoice => ({
  period,
  from,
  to,
});

describe("the rolling periods", () => {
  const reports = [
    startedAt("7d-1min", NOW - 7 * DAY - MINUTE),
    startedAt("6d23h", NOW - 6 * DAY - 23 * 60 * MINUTE),
    startedAt("now", NOW),
    startedAt("30d", NOW - 30 * DAY),
    startedAt("31d", NOW - 31 * DAY),
  ];

  it.each([
    ["7", ["now", "6d23h"]],
    ["30", ["now", "6d23h", "7d-1min", "30d"]],
    ["all", ["now", "6d23h", "7d-1min", "30d", "31d"]],
  ] as const)("%s keeps %j, newest first", (period, expected) => {
    expect(ids(reportsInPeriod(reports, choice(period), NOW))).toEqual(expected);
  });
});

describe("custom dates in local time", () => {
  // Summer time starts on 29 March 2026 at 01:00 UTC: that local day has 23 hours.
  beforeEach(() => vi.stubEnv("TZ", "Europe/London"));
  afterEach(() => vi.unstubAllEnvs());

  const reports = [
    startedAt("28th-last-minute", Date.UTC(2026, 2, 28, 23, 59)),
    startedAt("29th-midnight", Date.UTC(2026, 2, 29, 0, 0)),
    startedAt("29th-last-ms", Date.UTC(2026, 2, 29, 22, 59, 59, 999)),
    startedAt("30th-midnight", Date.UTC(2026, 2, 29, 23, 0)),
    startedAt("april", Date.UTC(2026, 3, 2, 9, 0)),
  ];

  it.each([
    ["one day across the change", "2026-03-29", "2026-03-29", ["29th-last-ms", "29th-midnight"]],
    ["To before From", "2026-03-30", "2026-03-29", []],
    ["From alone", "2026-03-29", "", ["april", "30th-midnight", "29th-last-ms", "29th-midnight"]],
    ["To alone", "", "2026-03-28", ["28th-last-minute"]],
    [
      "neither",
      "",
      "",
      ["april", "30th-midnight", "29th-last-ms", "29th-midnight", "28th-last-minute"],
    ],
  ])("%s", (_, from, to, expected) => {
    expect(ids(reportsInPeriod(reports, choice("custom", from, to), NOW))).toEqual(expected);
  });
});

describe("the period's label and whether it can be exported", () => {
  it.each([
    [choice("7"), "Last 7 days", null],
    [choice("30", "2026-01-02"), "Last 30 days", null],
    [choice("all"), "All completed events", null],
    [choice("custom", "2026-03-01", "2026-03-31"), "2026-03-01 to 2026-03-31", null],
    [choice("custom", "2026-03-01", "2026-03-01"), "2026-03-01 to 2026-03-01", null],
    [
      choice("custom", "2026-03-02", "2026-03-01"),
      "2026-03-02 to 2026-03-01",
      "The end date must be on or after the start date.",
    ],
    [
      choice("custom", "2026-03-01"),
      "Choose both custom dates",
      "Select both a start date and an end date for this report.",
    ],
  ])("%j", (period, label, problem) => {
    expect(periodLabel(period)).toBe(label);
    expect(rangeProblem(period)).toBe(problem);
    expect(isRangeValid(period)).toBe(problem === null);
  });
});
