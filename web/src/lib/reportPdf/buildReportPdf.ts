// The two report documents: the executive report of a period and the report of one event.
import type { ServiceReport } from "../../stores/serviceReportRecord";
import { activityPages } from "./activityPages";
import { activityTotals } from "./activityTotals";
import { brandReportPdf, type ReportBranding } from "./brandReportPdf";
import { detailPages } from "./detailPages";
import { executivePage } from "./executivePage";
import { addFooters } from "./frame";
import type { PageLines } from "./primitives";
import { timeAllocationPage } from "./timeAllocationPage";
import { writeReportPdf } from "./writeReportPdf";

/** Every page of a document over the reports, in order, with their footers. */
export function reportPages(
  reports: readonly ServiceReport[],
  subtitle: string,
  now: number,
): PageLines[] {
  const lines = activityTotals(reports);
  const pages = [
    executivePage(reports, subtitle, now),
    timeAllocationPage(lines),
    ...activityPages(lines),
    ...reports.flatMap(detailPages),
  ];
  addFooters(pages);
  return pages;
}

/** The period document; the reports in the order given (the page passes newest first). */
export function buildPeriodReportPdf(
  reports: readonly ServiceReport[],
  periodLabel: string,
  branding: ReportBranding,
  now: number,
): Promise<Uint8Array> {
  return brandReportPdf(writeReportPdf(reportPages(reports, periodLabel, now)), branding);
}

export function buildEventReportPdf(
  report: ServiceReport,
  branding: ReportBranding,
  now: number,
): Promise<Uint8Array> {
  return brandReportPdf(writeReportPdf(reportPages([report], report.programmeName, now)), branding);
}
