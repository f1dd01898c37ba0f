// The period the reports page looks at: a rolling window of days, every report, or a range of
// whole local days. The list, the metrics and both period exports use the same filtered list.
import type { ServiceReport } from "./serviceReportRecord";

export const reportPeriods = ["7", "30", "all", "custom"] as const;
export type ReportPeriod = (typeof reportPeriods)[number];

export interface ReportPeriodChoice {
  period: ReportPeriod;
  // YYYY-MM-DD local calendar dates, or "" while not chosen.
  from: string;
  to: string;
}

const DAY_MS = 86_400_000;
const OPEN_END = Number.MAX_SAFE_INTEGER;

// Local midnight of a YYYY-MM-DD date, the given hour on it, or null for an empty text.
function localDayAt(date: string, hours: number, minutes: number, seconds: number, ms: number) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (match === null) return null;
  return new Date(
    Number(match[1]),
    Number(match[2]) - 1,
    Number(match[3]),
    hours,
    minutes,
    seconds,
    ms,
  ).getTime();
}

// Newest first. An empty custom date leaves its side of the range open.
export function reportsInPeriod(
  reports: readonly ServiceReport[],
  { period, from, to }: ReportPeriodChoice,
  now: number,
): ServiceReport[] {
  const days = period === "7" ? 7 : period === "30" ? 30 : 0;
  const lowest = days === 0 ? 0 : now - days * DAY_MS;
  const start = period === "custom" ? (localDayAt(from, 0, 0, 0, 0) ?? 0) : 0;
  const end = period === "custom" ? (localDayAt(to, 23, 59, 59, 999) ?? OPEN_END) : OPEN_END;
  return reports
    .filter(
      (report) =>
        report.actualStart >= lowest && report.actualStart >= start && report.actualStart <= end,
    )
    .sort((a, b) => b.actualStart - a.actualStart);
}

export const isRangeComplete = ({ from, to }: ReportPeriodChoice): boolean =>
  from !== "" && to !== "";

// ISO calendar dates compare as texts.
export const isRangeValid = (choice: ReportPeriodChoice): boolean =>
  choice.period !== "custom" || (isRangeComplete(choice) && choice.from <= choice.to);

// The period as the review panel and the executive PDF name it.
export function periodLabel(choice: ReportPeriodChoice): string {
  if (choice.period === "all") return "All completed events";
  if (choice.period === "custom") {
    return isRangeComplete(choice) ? `${choice.from} to ${choice.to}` : "Choose both custom dates";
  }
  return `Last ${choice.period} days`;
}

// Why a chosen range cannot be exported yet, or null when it can.
export function rangeProblem(choice: ReportPeriodChoice): string | null {
  if (isRangeValid(choice)) return null;
  return isRangeComplete(choice)
    ? "The end date must be on or after the start date."
    : "Select both a start date and an end date for this report.";
}
