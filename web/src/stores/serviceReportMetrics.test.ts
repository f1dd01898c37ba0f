import { describe, expect, it } from "vitest";
import { reportItem, serviceReport } from "../test/serviceReport";
import {
  actualSeconds,
  completionPercent,
  finishVariance,
  plannedTotal,
  reportSummary,
  serviceReportCsv,
  signedDuration,
  type ServiceReport,
} from "./serviceReports";

const TEN = Date.UTC(2026, 2, 1, 10, 0);
const MINUTE = 60_000;

// 45 planned minutes in three items, run from 10:02 to 10:47 against a 10:00 start.
const late = serviceReport(
  "late",
  [
    reportItem("a", { plannedSeconds: 900 }),
    reportItem("b", { plannedSeconds: 900, actualSeconds: 960 }),
    reportItem("c", { plannedSeconds: 900, allocatedSeconds: 840 }),
  ],
  {
    scheduledStart: TEN,
    actualStart: TEN + 2 * MINUTE,
    actualEnd: TEN + 47 * MINUTE,
  },
);
// 45 planned minutes run in 40 without a scheduled start.
const early = serviceReport("early", [reportItem("a", { plannedSeconds: 2700 })], {
  actualStart: TEN,
  actualEnd: TEN + 40 * MINUTE,
});
// One of four items run, none skipped, finished early.
const partial = serviceReport(
  "partial",
  [
    reportItem("a", { plannedSeconds: 300, actualSeconds: 200 }),
    ...["b", "c", "d"].map((id) =>
      reportItem(id, {
        plannedSeconds: 300,
        actualSeconds: null,
        status: "not-run",
      }),
    ),
  ],
  { actualStart: TEN, actualEnd: TEN + 200_000 },
);

describe("the metrics of one report", () => {
  it.each([
    ["late against its schedule", late, 2700, 2700, 120, 100],
    ["early without a schedule", early, 2700, 2400, -300, 100],
    ["one of four items run", partial, 1200, 200, -1000, 25],
  ])("%s", (_, report, planned, actual, variance, completion) => {
    expect(plannedTotal(report)).toBe(planned);
    expect(actualSeconds(report)).toBe(actual);
    expect(finishVariance(report)).toBe(variance);
    expect(completionPercent(report)).toBe(completion);
  });

  it("counts skipped items as concluded, gives 0 for no items and never a negative length", () => {
    const skipped = serviceReport("s", [
      reportItem("a"),
      reportItem("b", { actualSeconds: null, status: "skipped" }),
    ]);
    const empty = serviceReport("e", [], {
      actualEnd: TEN - 5_000,
      actualStart: TEN,
    });
    expect(completionPercent(skipped)).toBe(100);
    expect(completionPercent(empty)).toBe(0);
    expect(actualSeconds(empty)).toBe(0);
  });

  it("rounds a half second of variance toward +∞", () => {
    const half = (ms: number) =>
      finishVariance(
        serviceReport("h", [], {
          actualStart: TEN,
          actualEnd: TEN + ms,
          scheduledStart: TEN,
        }),
      );
    expect([half(2_500), half(-2_500), half(-2_501)]).toEqual([3, -2, -3]);
  });
});

describe("the summary of a period", () => {
  const withVariance = (id: string, seconds: number): ServiceReport =>
    serviceReport(id, [reportItem("a", { plannedSeconds: 600 })], {
      actualStart: TEN,
      actualEnd: TEN + (600 + seconds) * 1000,
    });

  it.each<[string, ServiceReport[], Partial<ReturnType<typeof reportSummary>>]>([
    [
      "no reports",
      [],
      {
        services: 0,
        onTimeServices: 0,
        onTimeRate: 0,
        averageVarianceSeconds: 0,
      },
    ],
    [
      "−5 and 0 seconds average to −2",
      [withVariance("x", -5), withVariance("y", 0)],
      {
        services: 2,
        onTimeServices: 2,
        onTimeRate: 100,
        totalVarianceSeconds: -5,
        averageVarianceSeconds: -2,
      },
    ],
    [
      "a late, an early and an incomplete report",
      [late, early, partial],
      {
        services: 3,
        onTimeServices: 1,
        onTimeRate: 33,
        totalVarianceSeconds: -1180,
        averageVarianceSeconds: -393,
        timeRecoveredSeconds: 60,
        exceededItems: 1,
        skippedItems: 0,
      },
    ],
  ])("%s", (_, reports, expected) => {
    expect(reportSummary(reports)).toMatchObject(expected);
  });

  it("counts time recovered only where the allocation went down, and skipped items", () => {
    const report = serviceReport("r", [
      reportItem("a", { plannedSeconds: 600, allocatedSeconds: 480 }),
      reportItem("b", { plannedSeconds: 600, allocatedSeconds: 900 }),
      reportItem("c", {
        plannedSeconds: 300,
        allocatedSeconds: 0,
        actualSeconds: null,
        status: "skipped",
      }),
      reportItem("d", { plannedSeconds: 300, actualSeconds: 301 }),
    ]);
    expect(reportSummary([report])).toMatchObject({
      timeRecoveredSeconds: 420,
      exceededItems: 1,
      skippedItems: 1,
    });
  });
});

describe("signed durations", () => {
  it.each([
    [20, "0m"],
    [30, "1m"],
    [3599, "60m"],
    [3600 + 3570, "2h"],
    [3900, "1h 5m"],
    [-300, "\u22125m"],
    [-0.4, "0m"],
  ])("%d s reads %s", (seconds, text) => {
    expect(signedDuration(seconds)).toBe(text);
  });
});

describe("the service report CSV", () => {
  it("writes every item of the reports in order, quoted, and a report without items not at all", () => {
    const first = serviceReport(
      "one",
      [
        reportItem("a", {
          title: "=SUM(A1)",
          plannedSeconds: 300,
          allocatedSeconds: 240,
          actualSeconds: 270,
        }),
        reportItem("b", {
          title: 'The "Word"',
          plannedSeconds: 600,
          actualSeconds: null,
          status: "not-run",
        }),
      ],
      {
        programmeName: "Sunday, 10am",
        actualStart: Date.UTC(2026, 2, 1, 9, 5, 7, 9),
      },
    );
    const second = serviceReport("two", [], { programmeName: "-Empty" });
    expect(serviceReportCsv([first, second])).toBe(
      [
        '"Event date","Programme","Item","Status","Planned seconds","Approved allocation seconds","Actual seconds","Variance seconds"',
        '"2026-03-01T09:05:07.009Z","Sunday, 10am","\'=SUM(A1)","completed","300","240","270","-30"',
        '"2026-03-01T09:05:07.009Z","Sunday, 10am","The ""Word""","not-run","600","600","",""',
      ].join("\r\n"),
    );
  });

  it("is the header alone for reports without items, starting with the 40 bytes the save checks", () => {
    const text = serviceReportCsv([serviceReport("e", [])]);
    expect(text.slice(0, 40)).toBe('"Event date","Programme","Item","Status"');
    expect(text).not.toContain("\n");
  });
});
