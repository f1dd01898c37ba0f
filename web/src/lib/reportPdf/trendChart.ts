// The executive page's finish-variance trend: one point per event, oldest first, around a
// middle line that stands for "on plan".
import type { ServiceReport } from "../../stores/serviceReportRecord";
import { finishVariance } from "../../stores/serviceReportMetrics";
import { colours } from "./colours";
import { planOutcomeText, reportDurationText } from "./durationText";
import { box, line, numbers, text, wrappedText, type PageLines } from "./primitives";
import { reportDayMonth } from "./reportDates";

export interface Panel {
  x: number;
  y: number;
  w: number;
  h: number;
}

function baseline(page: PageLines, { x, y, w, h }: Panel): void {
  text(page, "BASELINE", x + 14, y + h - 57, { size: 20, font: "F2", colour: colours.dark });
  wrappedText(
    page,
    "Complete at least two events to reveal whether punctuality is improving or declining.",
    x + 14,
    y + h - 78,
    w - 28,
    { size: 9, colour: colours.muted },
  );
}

export function trendChart(page: PageLines, reports: readonly ServiceReport[], panel: Panel): void {
  const { x, y, w, h } = panel;
  box(page, x, y, w, h, colours.white, colours.rule);
  text(page, "FINISH VARIANCE TREND", x + 14, y + h - 23, {
    size: 8,
    font: "F2",
    colour: colours.muted,
  });
  const ordered = [...reports].sort((a, b) => a.actualStart - b.actualStart);
  if (ordered.length < 2) {
    baseline(page, panel);
    return;
  }
  const variances = ordered.map(finishVariance);
  const scale = Math.max(60, ...variances.map(Math.abs));
  const left = x + 34;
  const right = x + w - 16;
  const bottom = y + 30;
  const top = y + h - 43;
  const middle = (bottom + top) / 2;

  line(page, left, middle, right, middle, colours.rule, 1);
  text(page, "ON PLAN", left, middle + 5, { size: 6.5, font: "F2", colour: colours.muted });
  const range = reportDurationText(scale);
  text(page, `+${range}`, left, top + 5, { size: 6.5, font: "F3", colour: colours.red });
  text(page, `-${range}`, left, bottom - 1, { size: 6.5, font: "F3", colour: colours.dark });

  const points = variances.map((variance, i) => ({
    x: left + (i * (right - left)) / (ordered.length - 1),
    y: middle + ((variance / scale) * (top - bottom)) / 2,
    variance,
  }));
  const [first, ...rest] = points.map((point) => numbers(point.x, point.y));
  page.push(
    `${numbers(...colours.primary)} RG 2 w`,
    `${first} m`,
    ...rest.map((point) => `${point} l`),
    "S",
  );

  points.forEach((point, i) => {
    const late = point.variance > 0;
    box(page, point.x - 2.5, point.y - 2.5, 5, 5, late ? colours.red : colours.primary);
    text(
      page,
      planOutcomeText(point.variance),
      Math.max(left, Math.min(point.x - 16, right - 45)),
      point.variance >= 0 ? point.y + 8 : point.y - 12,
      { size: 6, font: "F2", colour: late ? colours.red : colours.dark },
    );
    const report = ordered[i];
    if (report === undefined) return;
    text(page, reportDayMonth(report.actualStart), point.x - 12, bottom - 14, {
      size: 6.5,
      colour: colours.muted,
    });
  });
}
