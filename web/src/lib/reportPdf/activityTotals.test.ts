import { describe, expect, it } from "vitest";
import { reportItem, serviceReport } from "../../test/serviceReport";
import { activityAssessment } from "./activityPages";
import { activityTotals } from "./activityTotals";
import { donut } from "./donut";
import type { PageLines } from "./primitives";

describe("activityTotals", () => {
  it("sums run items per trimmed, lower-cased title, most actual time first, ties kept in order", () => {
    const reports = [
      serviceReport("a", [
        reportItem("1", { title: "Prayer", plannedSeconds: 300, actualSeconds: 300 }),
        reportItem("2", { title: "Sermon", plannedSeconds: 1800, actualSeconds: 2000 }),
        reportItem("3", { title: "Offering", plannedSeconds: 300, actualSeconds: null }),
        reportItem("4", { title: "Notices", plannedSeconds: 200, actualSeconds: 300 }),
      ]),
      serviceReport("b", [
        reportItem("5", { title: " SERMON", plannedSeconds: 1800, actualSeconds: 1700 }),
      ]),
    ];
    expect(activityTotals(reports)).toEqual([
      { title: "Sermon", occurrences: 2, planned: 3600, actual: 3700, onTime: 1 },
      { title: "Prayer", occurrences: 1, planned: 300, actual: 300, onTime: 1 },
      { title: "Notices", occurrences: 1, planned: 200, actual: 300, onTime: 0 },
    ]);
  });

  it.each([
    [2, 0, 120, "More data"],
    [3, 80, 120, "On track"],
    [3, 67, 0.5, "Improve"],
    [5, 60, 0, "Variable"],
    [5, 60, -30, "Variable"],
  ])("%d runs, %d%% on time, %d s average: %s", (runs, rate, average, assessment) =>
    expect(activityAssessment(runs, rate, average)).toBe(assessment),
  );
});

describe("donut", () => {
  it("sweeps clockwise from the top in slices of at most ten degrees and closes the ring", () => {
    const page: PageLines = [];
    const lines = [
      { title: "Sermon", occurrences: 1, planned: 2700, actual: 0, onTime: 1 },
      { title: "Prayer", occurrences: 1, planned: 900, actual: 0, onTime: 1 },
    ];
    donut(page, lines, "planned", 151, 562, 76);
    const slices = page.join("\n").split("h f").slice(0, 2);
    const points = slices.map((slice) =>
      slice
        .split("\n")
        .filter((entry) => entry.endsWith(" l"))
        .map((entry) => entry.split(" ").slice(0, 2).map(Number)),
    );
    // 270 degrees in 27 segments, then 90 degrees in 9.
    expect(points.map((arc) => arc.length)).toEqual([28, 10]);
    const [sermon, prayer] = points;
    expect(sermon?.[0]).toEqual([151, 638]);
    expect(sermon?.at(-1)?.[0]).toBeCloseTo(75, 9);
    expect(prayer?.at(-1)?.[0]).toBeCloseTo(151, 9);
    expect(prayer?.at(-1)?.[1]).toBeCloseTo(638, 9);
    expect(page.join("\n")).toContain("BT /F2 9 Tf 129 549 Td (1h 0m) Tj ET");
  });

  it("draws nothing when the field sums to zero", () => {
    const page: PageLines = [];
    donut(
      page,
      [{ title: "A", occurrences: 1, planned: 0, actual: 0, onTime: 1 }],
      "actual",
      0,
      0,
      76,
    );
    expect(page).toEqual([]);
  });
});
