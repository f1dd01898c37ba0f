// The reports and activity pages in a plain browser, with reports and a log put into storage:
// the period's metrics and rows, the three report downloads, and the activity filters, export
// and clearing seen from a second tab.
import assert from "node:assert/strict";
import fs from "node:fs";
import { describe, it } from "node:test";

import {
  ACTIVITY_KEY,
  REPORTS_KEY,
  lastMonthCsv,
  programmeActivityCsv,
  seededActivity,
  seededReports,
} from "../lib/reportSeeds.mjs";
import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 900 });
const now = Date.now();
const reports = seededReports(now);
const activity = seededActivity(now);

// Opens a page with the seeded storage already in place, as a profile that has it would.
async function openSeeded(context, pathname) {
  await context.addInitScript(
    ([entries]) => {
      for (const [key, value] of entries) {
        if (localStorage.getItem(key) === null) localStorage.setItem(key, value);
      }
    },
    [
      [
        [REPORTS_KEY, JSON.stringify(reports)],
        [ACTIVITY_KEY, JSON.stringify(activity)],
      ],
    ],
  );
  return openShellPage(context, web.baseUrl, pathname);
}

const texts = (locator) => locator.evaluateAll((nodes) => nodes.map((node) => node.textContent));
const rowNames = (page) => texts(page.getByTestId("event-report").locator("h3"));
const metrics = (page) => texts(page.getByTestId("metric-value"));

async function download(page, click) {
  const [file] = await Promise.all([page.waitForEvent("download", { timeout: 10_000 }), click()]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

describe("the reports page", () => {
  it("shows the rows and metrics of each period", async () => {
    await web.withContext(async (context) => {
      const page = await openSeeded(context, "/reports");
      await page.getByTestId("event-report").first().waitFor({ timeout: 10_000 });
      assert.deepEqual(await rowNames(page), ["Morning Service", "Evening Prayer"]);
      assert.deepEqual(await metrics(page), ["2", "\u22122m", "1m", "1"]);
      assert.deepEqual(await texts(page.getByTestId("event-outcome")), [
        "2m late",
        "50% completed",
      ]);

      await page.getByRole("button", { name: "All time" }).click();
      assert.deepEqual(await rowNames(page), [
        "Morning Service",
        "Evening Prayer",
        "Harvest Festival",
      ]);
      assert.deepEqual(await metrics(page), ["3", "\u22123m", "1m", "1"]);

      const harvestDay = await page.evaluate((start) => {
        const date = new Date(start);
        const pad = (n) => String(n).padStart(2, "0");
        return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
      }, reports[0].actualStart);
      await page.getByRole("button", { name: "Custom dates" }).click();
      await page.getByLabel("From").fill(harvestDay);
      await page.getByLabel("To").fill(harvestDay);
      assert.deepEqual(await rowNames(page), ["Harvest Festival"]);
      assert.deepEqual(await texts(page.getByTestId("event-outcome")), ["\u22125m early"]);
      assert.deepEqual(await metrics(page), ["1", "\u22125m", "0m", "0"]);
    });
  });

  it("downloads the CSV, the period summary and one event's PDF", async () => {
    await web.withContext(async (context) => {
      const page = await openSeeded(context, "/reports");
      await page.getByTestId("event-report").first().waitFor({ timeout: 10_000 });

      const csv = await download(page, () =>
        page.getByRole("button", { name: "Download CSV" }).click(),
      );
      assert.equal(csv.name, "Koravent-event-report.csv");
      assert.equal(csv.bytes.toString("utf8"), lastMonthCsv(reports));
      await page.getByRole("status").getByText("Event report downloaded.").waitFor();

      await page.getByRole("button", { name: "Download PDF" }).click();
      const panel = page.getByRole("dialog", { name: "Review before downloading" });
      await panel.getByText("Last 30 days").waitFor();
      const summary = await download(page, () =>
        panel.getByRole("button", { name: "Continue to Save As" }).click(),
      );
      assert.equal(summary.name, "Koravent-event-summary.pdf");
      assert.equal(summary.bytes.subarray(0, 5).toString(), "%PDF-");
      await panel.waitFor({ state: "detached", timeout: 10_000 });
      await page.getByRole("status").getByText("PDF report downloaded.").waitFor();

      const event = await download(page, () =>
        page.getByRole("button", { name: "Download Evening Prayer PDF" }).click(),
      );
      assert.equal(event.name, "Koravent-event-report.pdf");
      assert.equal(event.bytes.subarray(-5).toString(), "%%EOF");
    });
  });
});

describe("the activity page", () => {
  it("searches, filters and exports what it shows; clearing empties another tab", async () => {
    await web.withContext(async (context) => {
      const page = await openSeeded(context, "/activity");
      const other = await openSeeded(context, "/activity");
      const rows = (tab) => texts(tab.getByTestId("activity-entry").locator("p.font-semibold"));
      await page.getByTestId("activity-entry").first().waitFor({ timeout: 10_000 });
      assert.deepEqual(await rows(page), [
        "Request approved",
        "Programme launched",
        "Timer started",
      ]);

      await page.getByPlaceholder("Search actions, details or people").fill("STAGE manager");
      assert.deepEqual(await rows(page), ["Request approved"]);
      await page.getByPlaceholder("Search actions, details or people").fill("");
      await page.getByRole("button", { name: "Programme", exact: true }).click();
      assert.deepEqual(await rows(page), ["Programme launched"]);

      const csv = await download(page, () =>
        page.getByRole("button", { name: "Export CSV" }).click(),
      );
      assert.equal(csv.name, "Koravent-activity-log.csv");
      assert.equal(csv.bytes.toString("utf8"), programmeActivityCsv(activity));
      await page.getByRole("status").getByText("Activity log downloaded.").waitFor();

      assert.equal((await rows(other)).length, 3);
      await page.getByRole("button", { name: "Clear activity log" }).click();
      await page.getByRole("button", { name: "Clear log" }).click();
      await page.getByRole("status").getByText("Activity log cleared.").waitFor();
      await waitFor(async () => (await rows(other)).length === 0, {
        what: "the other tab's empty log",
      });
      await other.getByText("No matching activity yet").waitFor();
    });
  });
});
