// A ring chart of the activities' planned or actual time: slices clockwise from the top.
import type { ActivityTotals } from "./activityTotals";
import { colours, sliceColour } from "./colours";
import { reportDurationText } from "./durationText";
import { disc, numbers, text, type PageLines } from "./primitives";

// At most ten degrees per straight segment of an arc.
const SEGMENT = Math.PI / 18;

export function donut(
  page: PageLines,
  lines: readonly ActivityTotals[],
  field: "planned" | "actual",
  cx: number,
  cy: number,
  r: number,
): void {
  const total = lines.reduce((sum, line) => sum + line[field], 0);
  if (total === 0) return;
  let start = Math.PI / 2;
  lines.forEach((line, k) => {
    const sweep = (line[field] / total) * 2 * Math.PI;
    const n = Math.max(3, Math.ceil(sweep / SEGMENT));
    page.push(`${numbers(...sliceColour(k))} rg`, `${numbers(cx, cy)} m`);
    for (let t = 0; t <= n; t += 1) {
      const angle = start - (sweep * t) / n;
      page.push(`${numbers(cx + r * Math.cos(angle), cy + r * Math.sin(angle))} l`);
    }
    page.push("h f");
    start -= sweep;
  });
  disc(page, cx, cy, 31, colours.white);
  text(page, field === "planned" ? "PLAN" : "ACTUAL", cx - 18, cy + 2, {
    size: 7,
    font: "F2",
    colour: colours.muted,
  });
  text(page, reportDurationText(total), cx - 22, cy - 13, { size: 9, font: "F2" });
}
