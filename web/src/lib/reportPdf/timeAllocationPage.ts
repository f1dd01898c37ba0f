// Where event time went: planned against actual time per activity, as rings and bars.
import type { ActivityTotals } from "./activityTotals";
import { colours, sliceColour } from "./colours";
import { donut } from "./donut";
import { planOutcomeText, reportDurationText } from "./durationText";
import { CONTENT_RIGHT, CONTENT_WIDTH, framedPage, MARGIN } from "./frame";
import { box, line, text, wrappedText, type PageLines } from "./primitives";

const BAR_WIDTH = 245;

function topActivities(page: PageLines, lines: readonly ActivityTotals[]): void {
  const top = lines.slice(0, 6);
  const scale = Math.max(1, ...top.flatMap((entry) => [entry.planned, entry.actual]));
  top.forEach((entry, k) => {
    const y = 392 - k * 47;
    const over = entry.actual > entry.planned;
    box(page, MARGIN, y - 2, 8, 8, sliceColour(k));
    text(page, entry.title.slice(0, 25), 56, y, { size: 8.5, font: "F2" });
    box(page, 205, y + 4, (entry.planned / scale) * BAR_WIDTH, 7, colours.planBar);
    box(page, 205, y - 7, (entry.actual / scale) * BAR_WIDTH, 7, colours.primary);
    text(page, reportDurationText(entry.actual), 463, y, { size: 8, font: "F3" });
    text(page, planOutcomeText(entry.actual - entry.planned), 510, y, {
      size: 6.5,
      font: "F2",
      colour: over ? colours.red : colours.dark,
    });
    line(page, MARGIN, y - 18, CONTENT_RIGHT, y - 18);
  });
}

export function timeAllocationPage(lines: readonly ActivityTotals[]): PageLines {
  const page = framedPage("Time allocation");
  const label = { size: 9, font: "F2", colour: colours.dark } as const;
  const legend = { size: 7, font: "F2", colour: colours.muted } as const;
  text(page, "Where event time went", MARGIN, 748, { size: 25, font: "F2" });
  wrappedText(
    page,
    "Compare the programme allocation with the time actually consumed during completed activities.",
    MARGIN,
    723,
    CONTENT_WIDTH,
    { size: 9, colour: colours.muted },
  );
  text(page, "PLANNED TIME ALLOCATION", MARGIN, 667, label);
  text(page, "ACTUAL TIME CONSUMED", 310, 667, label);
  donut(page, lines, "planned", 151, 562, 76);
  donut(page, lines, "actual", 420, 562, 76);
  line(page, 297.5, 458, 297.5, 680);

  text(page, "TOP ACTIVITIES BY TIME", MARGIN, 426, label);
  box(page, 352, 420, 9, 9, colours.planBar);
  text(page, "Planned", 366, 421, legend);
  box(page, 425, 420, 9, 9, colours.primary);
  text(page, "Actual", 439, 421, legend);

  if (lines.length === 0) {
    wrappedText(
      page,
      "Complete programme items to populate activity charts.",
      MARGIN,
      392,
      CONTENT_WIDTH,
      { size: 9, colour: colours.muted },
    );
  } else {
    topActivities(page, lines);
  }
  return page;
}
