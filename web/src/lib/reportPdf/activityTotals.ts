// Items of many reports gathered per activity: one line per title, however it was spelled.
import type { ServiceReport, ServiceReportItem } from "../../stores/serviceReportRecord";

export interface ActivityTotals {
  title: string;
  occurrences: number;
  planned: number;
  actual: number;
  onTime: number;
}

type RunItem = ServiceReportItem & { actualSeconds: number };

/** The items that ran, in report and item order. */
export const runItems = (reports: readonly ServiceReport[]): RunItem[] =>
  reports.flatMap((report) =>
    report.items.filter((item): item is RunItem => item.actualSeconds !== null),
  );

/** "Welcome" and " welcome " are one activity. */
export const activityKey = (title: string): string => title.trim().toLowerCase();

/** Groups values per activity key, keeping the first title met and first-seen order. */
export function groupByActivity<T>(
  items: readonly RunItem[],
  start: (item: RunItem) => T,
  add: (line: T, item: RunItem) => void,
): T[] {
  const lines = new Map<string, T>();
  for (const item of items) {
    const key = activityKey(item.title);
    let current = lines.get(key);
    if (current === undefined) {
      current = start(item);
      lines.set(key, current);
    }
    add(current, item);
  }
  return [...lines.values()];
}

/** One line per activity, most actual time first; equals keep their first-seen order. */
export function activityTotals(reports: readonly ServiceReport[]): ActivityTotals[] {
  const lines = groupByActivity<ActivityTotals>(
    runItems(reports),
    (item) => ({ title: item.title, occurrences: 0, planned: 0, actual: 0, onTime: 0 }),
    (line, item) => {
      line.occurrences += 1;
      line.planned += item.plannedSeconds;
      line.actual += item.actualSeconds;
      if (item.actualSeconds <= item.plannedSeconds) line.onTime += 1;
    },
  );
  return lines.sort((a, b) => b.actual - a.actual);
}
