// The executive page's reading of a period: how complete it is, where time was lost and won,
// and what to decide next.
import type { ServiceReport } from "../../stores/serviceReportRecord";
import { completionPercent, reportSummary } from "../../stores/serviceReportMetrics";
import { groupByActivity, runItems } from "./activityTotals";
import { reportDurationText } from "./durationText";

interface Overrun {
  title: string;
  sum: number;
  count: number;
}

export interface ExecutiveFindings {
  completion: number;
  sentences: [string, string, string];
  recommendation: string;
}

/** Mean completion of the reports, rounded; 0 for none. */
export function periodCompletion(reports: readonly ServiceReport[]): number {
  if (reports.length === 0) return 0;
  const total = reports.reduce((sum, report) => sum + completionPercent(report), 0);
  return Math.round(total / reports.length);
}

function overruns(reports: readonly ServiceReport[]): Overrun[] {
  const lines = groupByActivity<Overrun>(
    runItems(reports),
    (item) => ({ title: item.title, sum: 0, count: 0 }),
    (line, item) => {
      line.sum += item.actualSeconds - item.plannedSeconds;
      line.count += 1;
    },
  );
  return lines.sort((a, b) => b.sum - a.sum);
}

function completionSentence(completion: number): string {
  return completion < 100
    ? `Only ${completion}% of planned programme items were concluded. Timing results are incomplete until all items are run or intentionally skipped.`
    : "All planned programme items were concluded, so the timing comparison is decision-ready.";
}

function overrunSentence(line: Overrun | undefined): string {
  if (line === undefined) {
    return "No completed programme item exceeded its planned allocation in this period.";
  }
  const occurrences = line.count === 1 ? "occurrence" : "occurrences";
  return `${line.title} created the largest cumulative overrun: ${reportDurationText(line.sum)} across ${line.count} ${occurrences}.`;
}

function savingSentence(line: Overrun | undefined): string {
  if (line === undefined) {
    return "More completed events are needed to establish a reliable time-saving baseline.";
  }
  return `${line.title} delivered the largest time saving: ${reportDurationText(Math.abs(line.sum))} below plan in total.`;
}

function recommendation(completion: number, exceededItems: number): string {
  if (completion < 100) {
    return "Improve operator close-out: every item should be marked completed or intentionally skipped before ending an event. This will make future comparisons trustworthy.";
  }
  return exceededItems > 0
    ? "Review repeat overruns before the next planning meeting and agree allocation changes with programme owners."
    : "Retain the current plan and collect at least four comparable events before changing standard allocations.";
}

export function executiveFindings(reports: readonly ServiceReport[]): ExecutiveFindings {
  const completion = periodCompletion(reports);
  const lines = overruns(reports);
  const overrun = lines.find((line) => line.sum > 0);
  // The last negative line after a stable sort: the most negative, the last met among equals.
  const saving = [...lines].reverse().find((line) => line.sum < 0);
  return {
    completion,
    sentences: [completionSentence(completion), overrunSentence(overrun), savingSentence(saving)],
    recommendation: recommendation(completion, reportSummary(reports).exceededItems),
  };
}
