// Programmes and templates in a plain browser: a programme built from typed durations is made
// ready and run through the live console to its report; a starter template becomes a programme
// with the right totals, and saving it back as a template asks again for a taken name.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 900 });

const withPage = (pathname, body) =>
  web.withContext(async (context) => body(await openShellPage(context, web.baseUrl, pathname)));

// Answers the page's prompt/confirm/alert in order, recording each message.
function answerDialogs(page, answers) {
  const seen = [];
  page.on("dialog", async (dialog) => {
    seen.push({ type: dialog.type(), message: dialog.message() });
    const answer = answers.shift();
    if (answer === false) await dialog.dismiss();
    else await dialog.accept(typeof answer === "string" ? answer : undefined);
  });
  return seen;
}

const builderId = async (page) =>
  waitFor(() => new URL(page.url()).pathname.match(/^\/programmes\/(prg-[^/]+)$/)?.[1], {
    what: "the programme builder",
  });

const figure = (page, label) =>
  page.getByTestId("programme-figures").locator("div", { hasText: label }).locator("dd").first();

const storedReports = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("koravent.reports.v1") ?? "[]"));

describe("a programme from a blank draft", () => {
  it("takes typed durations, is marked ready and runs live to its report", async () => {
    await withPage("/programmes/", async (page) => {
      await page.getByRole("button", { name: "New Programme" }).click();
      await page.getByRole("dialog", { name: "New Programme" }).waitFor({ timeout: 5_000 });
      await page.getByRole("button", { name: "Start Blank" }).click();
      const id = await builderId(page);

      await page.getByLabel("Programme name").fill("Morning Service");
      const tomorrow = await page.evaluate(() => {
        const date = new Date();
        date.setDate(date.getDate() + 1);
        const pad = (n) => String(n).padStart(2, "0");
        return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
      });
      await page.locator("#programme-date").fill(tomorrow);
      await page.locator("#programme-start-time").fill("10:00");
      await page.getByText("Unsaved changes").waitFor({ timeout: 5_000 });

      for (const [title, duration] of [
        ["Welcome", "7"],
        ["Sermon", "05:00"],
        ["Closing", "1:02:03"],
      ]) {
        await page.getByLabel("Item name").fill(title);
        await page.getByLabel("Duration", { exact: true }).fill(duration);
        await page.getByLabel("Item name").press("Enter");
      }
      const durations = [1, 2, 3].map((n) => page.getByLabel(`Item ${n} duration`));
      await waitFor(async () => (await durations[2].count()) === 1, { what: "three items" });
      assert.deepEqual(
        await Promise.all(durations.map((field) => field.inputValue())),
        ["07:00", "05:00", "1:02:03"],
      );
      assert.equal(await figure(page, "Programme total").textContent(), "1h 14m");
      assert.equal(await figure(page, "Items").textContent(), "3");

      await page.getByRole("button", { name: "Mark as Ready" }).click();
      await page.getByRole("button", { name: "Mark as Draft" }).waitFor({ timeout: 5_000 });
      await page.getByText("Saved", { exact: true }).waitFor({ timeout: 5_000 });
      const stored = await page.evaluate(
        (programmeId) =>
          JSON.parse(localStorage.getItem("koravent.programmes.v1")).find(
            (programme) => programme.id === programmeId,
          ),
        id,
      );
      assert.equal(stored.status, "ready");
      assert.equal(stored.name, "Morning Service");
      assert.deepEqual(
        stored.items.map((item) => item.durationSeconds),
        [420, 300, 3723],
      );

      await page.getByRole("link", { name: "Programmes" }).first().click();
      await page.getByRole("tab", { name: "Upcoming" }).waitFor({ timeout: 5_000 });
      const card = page.getByTestId("programme-card").filter({ hasText: "Morning Service" });
      await card.getByText("READY").waitFor({ timeout: 5_000 });
      assert.match(await card.textContent(), /3 items · 1h 14m/);

      // The live run goes through the pre-live check and the programme console.
      await page.goto(`${web.baseUrl}/programmes/${id}/start`);
      await page.getByRole("button", { name: "Launch Programme" }).click();
      await waitFor(() => page.url().endsWith(`/programmes/${id}/live`), {
        what: "the programme console",
      });
      await page.getByRole("button", { name: "Start first item" }).click();
      await page.getByRole("button", { name: "+5", exact: true }).click();
      await page.getByRole("button", { name: "Next item" }).click();
      await page.getByRole("button", { name: /Closing/ }).click();
      await page.getByRole("button", { name: "Move", exact: true }).click();
      await page.getByRole("button", { name: "End programme" }).first().click();
      await page.getByRole("button", { name: "End Programme", exact: true }).click();

      const reports = await waitFor(async () => {
        const list = await storedReports(page);
        return list.length === 1 ? list : undefined;
      }, { what: "one service report" });
      assert.deepEqual(
        reports[0].items.map((item) => [item.title, item.status]),
        [
          ["Welcome", "completed"],
          ["Sermon", "completed"],
          ["Closing", "completed"],
        ],
      );
    });
  });
});

describe("a starter template", () => {
  it("lists its totals and becomes a programme with the same running order", async () => {
    await withPage("/templates/", async (page) => {
      const totals = {
        "Live Event": "7 items · 1h 15m",
        "Workshop or Training": "7 items · 1h 50m",
        "Conference Session": "6 items · 1h 10m",
      };
      await page.getByTestId("template-card").first().waitFor({ timeout: 5_000 });
      for (const [name, expected] of Object.entries(totals)) {
        const card = page.getByTestId("template-card").filter({ hasText: name });
        assert.equal(await card.getByTestId("template-totals").textContent(), expected);
      }

      const conference = page.getByTestId("template-card").filter({ hasText: "Conference Session" });
      await conference.getByRole("link", { name: "Edit" }).click();
      await page.getByTestId("template-figures").getByText("1 HR 10 MIN").waitFor({ timeout: 5_000 });
      await page.getByRole("button", { name: "Use Template" }).click();
      await builderId(page);

      assert.equal(await page.getByLabel("Programme name").inputValue(), "Conference Session");
      assert.equal(await figure(page, "Items").textContent(), "6");
      assert.equal(await figure(page, "Programme total").textContent(), "1h 10m");
      assert.equal(await page.getByLabel("Item 4 title").inputValue(), "Main Presentation");

      const dialogs = answerDialogs(page, ["Conference Session", "Conference Plus", true]);
      await page.getByRole("button", { name: "Save As Template" }).click();
      await waitFor(() => dialogs.length === 3, { what: "the three template dialogs" });
      assert.equal(dialogs[0].message, "Template name");
      assert.equal(
        dialogs[1].message,
        'A template named "Conference Session" already exists.\n\nChoose another name.',
      );
      assert.equal(dialogs[2].message, 'Saved "Conference Plus" to Templates.');

      await page.goto(`${web.baseUrl}/templates/`);
      const copy = page.getByTestId("template-card").filter({ hasText: "Conference Plus" });
      await copy.waitFor({ timeout: 5_000 });
      assert.equal(await copy.getByTestId("template-totals").textContent(), "6 items · 1h 10m");
    });
  });
});
