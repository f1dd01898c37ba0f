// One event item by item: its cards, every item's plan against its run, continued on further
// pages as needed, and a note for management when room is left.
import type { ServiceReport, ServiceReportItem } from "../../stores/serviceReportRecord";
import {
  actualSeconds,
  completionPercent,
  finishVariance,
  plannedTotal,
} from "../../stores/serviceReportMetrics";
import { colours } from "./colours";
import { planOutcomeText, reportDurationText } from "./durationText";
import {
  CONTENT_RIGHT,
  CONTENT_WIDTH,
  framedPage,
  MARGIN,
  metricCardRow,
  tableHeader,
  type MetricCard,
} from "./frame";
import { box, line, text, wrappedText, type PageLines } from "./primitives";
import { reportDateTime } from "./reportDates";

const HEADINGS = [
  ["Programme item", 51],
  ["Status", 290],
  ["Planned", 370],
  ["Actual", 433],
  ["Variance", 490],
] as const;

// Below this baseline a row would run into the footer.
const LAST_ROW_Y = 86;
// A note needs this much room above the footer.
const NOTE_MIN_Y = 125;

function itemTable(page: PageLines, y: number): number {
  tableHeader(page, y - 5, 24, y + 3, HEADINGS);
  return y - 28;
}

function detailCards(report: ServiceReport, completion: number): MetricCard[] {
  const complete = completion === 100;
  const variance = finishVariance(report);
  return [
    { label: "Planned", value: reportDurationText(plannedTotal(report)), detail: "full programme" },
    {
      label: "Actual",
      value: reportDurationText(actualSeconds(report)),
      detail: `${completion}% complete`,
      accent: complete ? colours.primary : colours.amber,
    },
    complete
      ? {
          label: "Outcome",
          value: planOutcomeText(variance),
          detail: "against plan",
          accent: variance > 0 ? colours.red : colours.primary,
        }
      : {
          label: "Outcome",
          value: "Incomplete",
          detail: "do not compare yet",
          accent: colours.amber,
        },
  ];
}

function itemRow(page: PageLines, item: ServiceReportItem, y: number, even: boolean): void {
  const notRun = item.status === "not-run";
  const actual = item.actualSeconds;
  const variance = actual === null ? null : actual - item.plannedSeconds;
  if (even) box(page, MARGIN, y - 7, CONTENT_WIDTH, 25, colours.zebra);
  text(page, item.title.slice(0, 38), 51, y + 1, { size: 8 });
  text(page, item.status.replace("-", " "), 290, y + 1, {
    size: 8,
    colour: notRun ? colours.amber : colours.muted,
  });
  text(page, reportDurationText(item.plannedSeconds), 370, y + 1, { size: 8, font: "F3" });
  text(page, actual === null ? "-" : reportDurationText(actual), 433, y + 1, {
    size: 8,
    font: "F3",
  });
  text(page, variance === null ? "Not run" : planOutcomeText(variance), 490, y + 1, {
    size: 7.5,
    font: "F3",
    colour: variance === null ? colours.amber : variance > 0 ? colours.red : colours.dark,
  });
  line(page, MARGIN, y - 7, CONTENT_RIGHT, y - 7);
}

function managementNote(report: ServiceReport, completion: number): string {
  const variance = finishVariance(report);
  if (completion < 100) {
    const notRun = report.items.filter((item) => item.status === "not-run").length;
    return `${notRun} planned items were not run. The apparent early finish is not a valid measure of schedule efficiency.`;
  }
  return variance > 0
    ? `The event finished ${reportDurationText(variance)} over plan. Review the red rows before the next event.`
    : `The full programme concluded ${reportDurationText(Math.abs(variance))} within plan. Preserve allocations that performed consistently.`;
}

/** The detail pages of one event: the first, then continuations while items remain. */
export function detailPages(report: ServiceReport): PageLines[] {
  const completion = completionPercent(report);
  let page = framedPage("Detailed breakdown");
  const pages = [page];
  text(page, report.programmeName, MARGIN, 748, { size: 22, font: "F2" });
  text(page, reportDateTime(report.actualStart), MARGIN, 724, { size: 9, colour: colours.muted });
  metricCardRow(page, 656, 491 / 3, 10, detailCards(report, completion));
  text(page, "PROGRAMME ITEM BREAKDOWN", MARGIN, 622, {
    size: 9,
    font: "F2",
    colour: colours.dark,
  });
  let y = itemTable(page, 596);

  report.items.forEach((item, i) => {
    if (y < LAST_ROW_Y) {
      page = framedPage("Details - continued");
      pages.push(page);
      text(page, report.programmeName, MARGIN, 748, { size: 16, font: "F2" });
      y = itemTable(page, 713);
    }
    itemRow(page, item, y, i % 2 === 0);
    y -= 25;
  });

  y -= 20;
  if (y > NOTE_MIN_Y) {
    text(page, "MANAGEMENT NOTE", MARGIN, y, { size: 9, font: "F2", colour: colours.dark });
    wrappedText(page, managementNote(report, completion), MARGIN, y - 20, CONTENT_WIDTH, {
      size: 9,
    });
  }
  return pages;
}
