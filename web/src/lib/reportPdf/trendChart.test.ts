import { describe, expect, it } from "vitest";
import { reportItem, serviceReport } from "../../test/serviceReport";
import type { PageLines } from "./primitives";
import { trendChart } from "./trendChart";

const start = Date.UTC(2026, 2, 1, 10, 0);
const DAY = 86_400_000;
// Planned 10 minutes; finished `variance` seconds from plan.
const event = (id: string, day: number, variance: number) =>
  serviceReport(id, [reportItem(id, { plannedSeconds: 600 })], {
    actualStart: start + day * DAY,
    actualEnd: start + day * DAY + (600 + variance) * 1000,
  });

describe("the finish-variance trend", () => {
  // Plot: left 76, right 537, bottom 432, top 525, middle 478.5; scale c = 90 s.
  const page: PageLines = [];
  trendChart(page, [event("late", 1, -90), event("early", 0, 30)], {
    x: 42,
    y: 402,
    w: 511,
    h: 166,
  });

  it("puts 30 s a third of the way up and -90 s on the bottom edge, oldest first", () => {
    const polyline = page.indexOf("0.02 0.48 0.22 RG 2 w");
    expect(page.slice(polyline, polyline + 4)).toEqual([
      "0.02 0.48 0.22 RG 2 w",
      "76 494 m",
      "537 432 l",
      "S",
    ]);
    expect(page).toContain("0.84 0.88 0.85 RG 1 w");
    expect(page).toContain("76 478.5 m 537 478.5 l S");
  });

  it("marks and labels each point, red when late, kept inside the plot", () => {
    const drawn = page.join("\n");
    expect(drawn).toContain("0.72 0.12 0.12 rg\n73.5 491.5 5 5 re f");
    expect(drawn).toContain("0.02 0.48 0.22 rg\n534.5 429.5 5 5 re f");
    expect(drawn).toContain("0.72 0.12 0.12 rg\nBT /F2 6 Tf 76 502 Td (30s over) Tj ET");
    expect(drawn).toContain("0.02 0.31 0.16 rg\nBT /F2 6 Tf 492 420 Td (1m 30s under) Tj ET");
    expect(drawn).toContain("BT /F3 6.5 Tf 76 530 Td (+1m 30s) Tj ET");
    expect(drawn).toContain("BT /F3 6.5 Tf 76 431 Td (-1m 30s) Tj ET");
  });

  it("shows the baseline instead of a line for a single event", () => {
    const single: PageLines = [];
    trendChart(single, [event("a", 0, 30)], { x: 42, y: 402, w: 511, h: 166 });
    expect(single.join("\n")).toContain("BT /F2 20 Tf 56 511 Td (BASELINE) Tj ET");
    expect(single.some((entry) => entry.endsWith(" l"))).toBe(false);
  });
});
