// What the reports page, its CSV and the report PDFs measure in service reports. Every rounding
// is Math.round: to the nearest whole number, halves toward +∞ (−2.5 gives −2).
import { csvText, type CsvCell } from "../lib/csv";
import { formatDurationShort } from "../lib/programmeTime";
import type { ServiceReport } from "./serviceReportRecord";

export interface ReportSummary {
  services: number;
  onTimeServices: number;
  onTimeRate: number;
  totalVarianceSeconds: number;
  averageVarianceSeconds: number;
  timeRecoveredSeconds: number;
  exceededItems: number;
  skippedItems: number;
}

export function plannedTotal(report: ServiceReport): number {
  return report.items.reduce((total, item) => total + item.plannedSeconds, 0);
}

export function actualSeconds(report: ServiceReport): number {
  return Math.max(0, Math.round((report.actualEnd - report.actualStart) / 1000));
}

// Seconds the event finished late (positive) or early (negative): against the scheduled start
// plus the planned length when there was a schedule, else against the planned length alone.
export function finishVariance(report: ServiceReport): number {
  if (report.scheduledStart === null) return actualSeconds(report) - plannedTotal(report);
  const plannedEnd = report.scheduledStart + plannedTotal(report) * 1000;
  return Math.round((report.actualEnd - plannedEnd) / 1000);
}

// The share of items that were run or deliberately skipped.
export function completionPercent(report: ServiceReport): number {
  const { items } = report;
  if (items.length === 0) return 0;
  const concluded = items.filter(
    (item) => item.actualSeconds !== null || item.status === "skipped",
  ).length;
  return Math.round((100 * concluded) / items.length);
}

const isOnTime = (report: ServiceReport) =>
  completionPercent(report) === 100 && finishVariance(report) <= 0;

export function reportSummary(reports: readonly ServiceReport[]): ReportSummary {
  const services = reports.length;
  const items = reports.flatMap((report) => report.items);
  const onTimeServices = reports.filter(isOnTime).length;
  const totalVarianceSeconds = reports.reduce((total, report) => total + finishVariance(report), 0);
  return {
    services,
    onTimeServices,
    onTimeRate: services === 0 ? 0 : Math.round((100 * onTimeServices) / services),
    totalVarianceSeconds,
    averageVarianceSeconds: services === 0 ? 0 : Math.round(totalVarianceSeconds / services),
    timeRecoveredSeconds: items.reduce(
      (total, item) => total + Math.max(0, item.plannedSeconds - item.allocatedSeconds),
      0,
    ),
    exceededItems: items.filter(
      (item) => item.actualSeconds !== null && item.actualSeconds > item.plannedSeconds,
    ).length,
    skippedItems: items.filter((item) => item.status === "skipped").length,
  };
}

// Every time on the reports page: "−" (U+2212) for a negative value, then the short duration.
export function signedDuration(seconds: number): string {
  const rounded = Math.round(seconds);
  return `${rounded < 0 ? "\u2212" : ""}${formatDurationShort(Math.abs(rounded))}`;
}

const CSV_HEADER: readonly CsvCell[] = [
  "Event date",
  "Programme",
  "Item",
  "Status",
  "Planned seconds",
  "Approved allocation seconds",
  "Actual seconds",
  "Variance seconds",
];

// One row per item of every report, in the order given; the header starts with the 40 bytes
// the native Downloads save checks for.
export function serviceReportCsv(reports: readonly ServiceReport[]): string {
  const rows: (readonly CsvCell[])[] = [CSV_HEADER];
  for (const report of reports) {
    const eventDate = new Date(report.actualStart).toISOString();
    for (const item of report.items) {
      const actual = item.actualSeconds;
      rows.push([
        eventDate,
        report.programmeName,
        item.title,
        item.status,
        item.plannedSeconds,
        item.allocatedSeconds,
        actual ?? "",
        actual === null ? "" : actual - item.plannedSeconds,
      ]);
    }
  }
  return csvText(rows);
}
