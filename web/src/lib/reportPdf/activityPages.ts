// How consistently each activity keeps its allocation, 14 activities a page.
import type { ActivityTotals } from "./activityTotals";
import { colours } from "./colours";
import { planOutcomeText } from "./durationText";
import { CONTENT_RIGHT, CONTENT_WIDTH, framedPage, MARGIN, tableHeader } from "./frame";
import { box, line, text, wrappedText, type PageLines } from "./primitives";

export const ACTIVITY_ROWS_PER_PAGE = 14;

const HEADINGS = [
  ["Activity", 51],
  ["Runs", 285],
  ["On time", 330],
  ["Avg variance", 395],
  ["Assessment", 482],
] as const;

export function activityAssessment(occurrences: number, rate: number, average: number): string {
  if (occurrences < 3) return "More data";
  if (rate >= 80) return "On track";
  return average > 0 ? "Improve" : "Variable";
}

function activityRow(page: PageLines, entry: ActivityTotals, y: number, even: boolean): void {
  const rate = Math.round((entry.onTime / entry.occurrences) * 100);
  const average = (entry.actual - entry.planned) / entry.occurrences;
  const assessment = activityAssessment(entry.occurrences, rate, average);
  if (even) box(page, MARGIN, y - 7, CONTENT_WIDTH, 27, colours.zebra);
  text(page, entry.title.slice(0, 36), 51, y + 2, { size: 8.5 });
  text(page, String(entry.occurrences), 292, y + 2, { size: 8, font: "F3" });
  text(page, `${rate}%`, 337, y + 2, {
    size: 8,
    font: "F3",
    colour: rate >= 80 ? colours.dark : colours.red,
  });
  text(page, planOutcomeText(average), 395, y + 2, {
    size: 7.5,
    font: "F3",
    colour: average > 0 ? colours.red : colours.dark,
  });
  text(page, assessment, 482, y + 2, {
    size: 7.5,
    font: "F2",
    colour: assessment === "Improve" ? colours.red : colours.muted,
  });
  line(page, MARGIN, y - 7, CONTENT_RIGHT, y - 7);
}

function activityPage(chunk: readonly ActivityTotals[], first: boolean): PageLines {
  const page = framedPage(first ? "Activity performance" : "Activity performance - continued");
  text(page, "Consistency by activity", MARGIN, 748, { size: 25, font: "F2" });
  wrappedText(
    page,
    "On-time rates use completed occurrences only. At least three occurrences are required before Koravent labels a pattern reliable.",
    MARGIN,
    723,
    CONTENT_WIDTH,
    { size: 9, colour: colours.muted },
  );
  tableHeader(page, 663, 25, 671, HEADINGS);
  chunk.forEach((entry, i) => activityRow(page, entry, 637 - i * 29, i % 2 === 0));
  return page;
}

/** One page per 14 activities; one page with only its header when there are none. */
export function activityPages(lines: readonly ActivityTotals[]): PageLines[] {
  const pages = [activityPage(lines.slice(0, ACTIVITY_ROWS_PER_PAGE), true)];
  for (let at = ACTIVITY_ROWS_PER_PAGE; at < lines.length; at += ACTIVITY_ROWS_PER_PAGE) {
    pages.push(activityPage(lines.slice(at, at + ACTIVITY_ROWS_PER_PAGE), false));
  }
  return pages;
}
