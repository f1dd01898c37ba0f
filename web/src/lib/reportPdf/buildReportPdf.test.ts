// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ServiceReportItem } from "../../stores/serviceReports";
import { pageText, readPdf, type PageReading } from "../../test/pdfReadBack";
import { reportItem, serviceReport } from "../../test/serviceReport";
import { buildEventReportPdf, buildPeriodReportPdf } from "./buildReportPdf";

const NOW = Date.UTC(2026, 2, 8, 12, 0);
const UNBRANDED = { organisationName: "", logoDataUrl: null, accentColor: null };

const items = (count: number, make: (i: number) => Partial<ServiceReportItem> = () => ({})) =>
  Array.from({ length: count }, (_, i) => reportItem(`i${i}`, make(i)));

const texts = (page: PageReading | undefined, x: number, size: number) =>
  page?.texts.filter((entry) => entry.x === x && entry.size === size) ?? [];
const titles = (pages: PageReading[]) =>
  pages.map((page) => page.texts.find((t) => t.y === 801)?.text);
// Activity rows and item rows both begin with their title at x 51.
const activityRows = (page: PageReading | undefined) => texts(page, 51, 8.5);
const itemRows = (page: PageReading | undefined) => texts(page, 51, 8);
const detailPages = (pages: PageReading[]) =>
  pages.filter((_, i) => /^DETAIL/.test(titles(pages)[i] ?? ""));

describe("the one-event document", () => {
  it("has four numbered pages and a baseline trend for a single event", async () => {
    const pages = await readPdf(
      await buildEventReportPdf(serviceReport("a", items(3)), UNBRANDED, NOW),
    );
    expect(titles(pages)).toEqual([
      "EXECUTIVE REPORT",
      "TIME ALLOCATION",
      "ACTIVITY PERFORMANCE",
      "DETAILED BREAKDOWN",
    ]);
    pages.forEach((page, i) => expect(pageText(page)).toContain(`Page ${i + 1} of 4`));
    const executive = pageText(pages[0]!);
    expect(executive).toContain("Service a");
    expect(executive).toContain("BASELINE");
    expect(executive).toContain(
      "Complete at least two events to reveal whether punctuality is improving or declining.",
    );
    expect(pageText(pages[3]!)).toContain("Service a");
    expect(itemRows(pages[3])).toHaveLength(3);
  });

  it("continues the item table after 20 rows, rows again 28 points below the header", async () => {
    const pages = await readPdf(
      await buildEventReportPdf(serviceReport("a", items(40)), UNBRANDED, NOW),
    );
    const [first, second, ...more] = detailPages(pages);
    expect(more).toEqual([]);
    expect(pageText(second!)).toMatch(/^KORAVENT DETAILS - CONTINUED Service a /);
    expect(itemRows(first).map((row) => row.text)).toEqual(items(20).map((item) => item.title));
    expect(itemRows(second)).toHaveLength(20);
    expect(itemRows(first)[0]?.y).toBe(569);
    expect(itemRows(second)[0]).toMatchObject({ text: "Item i20", y: 686 });
    expect(pageText(second!)).toContain("Programme item");
  });

  // After n rows on the first page the note would stand at 548 - 25 n; on a continuation page
  // rows run from 685 down to 110.
  it.each([
    [16, 148, 1],
    [17, null, 1],
    [20, null, 1],
    [40, 165, 2],
    [44, null, 2],
  ])("with %d items the management note stands at y %s", async (count, noteY, page) => {
    const pages = await readPdf(
      await buildEventReportPdf(serviceReport("a", items(count)), UNBRANDED, NOW),
    );
    const note = pages.flatMap((p) => p.texts).find((t) => t.text === "MANAGEMENT NOTE");
    expect(note?.y ?? null).toBe(noteY);
    expect(detailPages(pages)).toHaveLength(page);
  });

  it("explains items that were not run, and what a complete run means", async () => {
    const run = (status: "not-run" | "completed") =>
      items(4, (i) => (i === 0 || status === "completed" ? {} : { actualSeconds: null, status }));
    const incomplete = await readPdf(
      await buildEventReportPdf(serviceReport("a", run("not-run")), UNBRANDED, NOW),
    );
    expect(pageText(incomplete[3]!)).toContain(
      "3 planned items were not run. The apparent early finish is not a valid measure of schedule efficiency.",
    );
    expect(pageText(incomplete[3]!)).toContain("not run");
    const late = serviceReport("b", run("completed"), {
      actualEnd: Date.UTC(2026, 2, 1, 10, 0) + 2520 * 1000,
    });
    expect(
      pageText((await readPdf(await buildEventReportPdf(late, UNBRANDED, NOW)))[3]!),
    ).toContain("The event finished 2m over plan. Review the red rows before the next event.");
  });
});

describe("the period document", () => {
  const sermon = (actualSeconds: number) =>
    reportItem("s", { title: "Sermon", plannedSeconds: 600, actualSeconds });
  const welcome = (actualSeconds: number) =>
    reportItem("w", { title: "Welcome", plannedSeconds: 300, actualSeconds });

  it.each([
    [
      "an incomplete period",
      [
        serviceReport(
          "a",
          items(4, (i) => (i === 0 ? {} : { actualSeconds: null, status: "not-run" })),
        ),
      ],
      [
        "Only 25% of planned programme items were concluded. Timing results are incomplete until all items are run or intentionally skipped.",
        "No completed programme item exceeded its planned allocation in this period.",
        "More completed events are needed to establish a reliable time-saving baseline.",
        "Improve operator close-out: every item should be marked completed or intentionally skipped before ending an event. This will make future comparisons trustworthy.",
      ],
    ],
    [
      "overruns and savings",
      [
        serviceReport("a", [sermon(700), welcome(240)]),
        serviceReport("b", [sermon(700), welcome(300)], { actualStart: Date.UTC(2026, 2, 2, 10) }),
      ],
      [
        "All planned programme items were concluded, so the timing comparison is decision-ready.",
        "Sermon created the largest cumulative overrun: 3m 20s across 2 occurrences.",
        "Welcome delivered the largest time saving: 1m below plan in total.",
        "Review repeat overruns before the next planning meeting and agree allocation changes with programme owners.",
      ],
    ],
    [
      "a period run to plan",
      [serviceReport("a", [sermon(600)]), serviceReport("b", [welcome(300)])],
      [
        "No completed programme item exceeded its planned allocation in this period.",
        "More completed events are needed to establish a reliable time-saving baseline.",
        "Retain the current plan and collect at least four comparable events before changing standard allocations.",
      ],
    ],
  ])("reads %s", async (_, reports, sentences) => {
    const [executive] = await readPdf(
      await buildPeriodReportPdf(reports, "Last 30 days", UNBRANDED, NOW),
    );
    const page = pageText(executive!);
    expect(page).toContain("Last 30 days");
    for (const sentence of sentences) expect(page).toContain(sentence);
  });

  it("gives 15 activities a continued performance page holding the fifteenth", async () => {
    const report = serviceReport(
      "a",
      items(15, (i) => ({ actualSeconds: 600 - i })),
    );
    const pages = await readPdf(
      await buildPeriodReportPdf([report], "All completed events", UNBRANDED, NOW),
    );
    expect(titles(pages)).toEqual([
      "EXECUTIVE REPORT",
      "TIME ALLOCATION",
      "ACTIVITY PERFORMANCE",
      "ACTIVITY PERFORMANCE - CONTINUED",
      "DETAILED BREAKDOWN",
    ]);
    expect(activityRows(pages[2])).toHaveLength(14);
    expect(activityRows(pages[3]).map((row) => [row.text, row.y])).toEqual([["Item i14", 639]]);
  });

  it("counts differently spaced spellings of a title as one activity, spelled as first met", async () => {
    const reports = [
      serviceReport("a", [reportItem("1", { title: "Welcome" })]),
      serviceReport("b", [reportItem("2", { title: " welcome " })]),
    ];
    const pages = await readPdf(await buildPeriodReportPdf(reports, "All", UNBRANDED, NOW));
    expect(activityRows(pages[2]).map((row) => row.text)).toEqual(["Welcome"]);
    expect(texts(pages[2], 292, 8).map((runs) => runs.text)).toEqual(["2"]);
  });

  it("draws no charts and no activity rows before any item has run", async () => {
    const report = serviceReport(
      "a",
      items(2, () => ({ actualSeconds: null, status: "not-run" })),
    );
    const pages = await readPdf(await buildPeriodReportPdf([report], "All", UNBRANDED, NOW));
    expect(pageText(pages[1]!)).toContain("Complete programme items to populate activity charts.");
    expect(pageText(pages[1]!)).not.toContain("PLAN ");
    expect(activityRows(pages[2])).toEqual([]);
    expect(pageText(pages[2]!)).toContain("Assessment");
  });
});
