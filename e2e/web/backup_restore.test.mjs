// Backups in a plain browser: saving downloads the file, a chosen backup is shown, confirmed and
// restored with a reload, a damaged one changes nothing, and a running timer holds off restoring
// and clearing but not saving.
import assert from "node:assert/strict";
import fs from "node:fs";
import { describe, it } from "node:test";

import { readyProgramme } from "../lib/readyProgramme.mjs";
import { openShellPage, timerAction, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 900 });
const PROGRAMMES_KEY = "koravent.programmes.v1";

const named = (id, name) => ({ ...readyProgramme(id, [["Welcome", 300]]), name });
const before = [named("prg-e2e-before", "Morning Service")];

// Opens the settings page with the programmes of `before` already stored.
async function openSettings(context) {
  await context.addInitScript(
    ([key, text]) => {
      if (localStorage.getItem(key) === null) localStorage.setItem(key, text);
    },
    [PROGRAMMES_KEY, JSON.stringify(before)],
  );
  const page = await openShellPage(context, web.baseUrl, "/settings");
  await page.getByRole("button", { name: "Save backup" }).waitFor({ timeout: 10_000 });
  return page;
}

const storedProgrammes = (page) =>
  page.evaluate((key) => localStorage.getItem(key), PROGRAMMES_KEY);

const chooseBackup = (page, text) =>
  page.getByLabel("Choose Koravent backup").setInputFiles({
    name: "Koravent-backup.json",
    mimeType: "application/json",
    buffer: Buffer.from(text),
  });

const backupText = (data) =>
  JSON.stringify({
    product: "Koravent",
    schemaVersion: 1,
    appVersion: "3.2.0",
    exportedAt: "2026-03-01T09:30:15.120Z",
    data,
  });

describe("backups in a plain browser", () => {
  it("saves the stored data as a download", async () => {
    await web.withContext(async (context) => {
      const page = await openSettings(context);
      const [file] = await Promise.all([
        page.waitForEvent("download", { timeout: 10_000 }),
        page.getByRole("button", { name: "Save backup" }).click(),
      ]);
      assert.equal(file.suggestedFilename(), "Koravent-backup.json");
      const saved = JSON.parse(fs.readFileSync(await file.path(), "utf8"));
      assert.equal(saved.product, "Koravent");
      assert.equal(saved.data[PROGRAMMES_KEY], JSON.stringify(before));
      await page.getByRole("status").getByText("Koravent-backup.json downloaded.").waitFor();
    });
  });

  it("shows a chosen backup, and restores it with a reload on confirmation", async () => {
    await web.withContext(async (context) => {
      const page = await openSettings(context);
      const restored = [named("prg-e2e-restored", "Evening Vigil")];
      await chooseBackup(page, backupText({ [PROGRAMMES_KEY]: JSON.stringify(restored) }));
      await page.getByText("Restore this Koravent backup?").waitFor({ timeout: 5_000 });
      await page.getByText(/with Koravent 3\.2\.0\./).waitFor();
      await page.getByRole("button", { name: "Replace and restore" }).click();
      await waitFor(() => new URL(page.url()).pathname === "/", { what: "the home page" });
      assert.equal(await storedProgrammes(page), JSON.stringify(restored));
      await page.goto(`${web.baseUrl}/programmes/`);
      await page.getByText("Evening Vigil").first().waitFor({ timeout: 10_000 });
      assert.equal(await page.getByText("Morning Service").count(), 0);
    });
  });

  it("shows why a damaged backup was refused and changes nothing", async () => {
    await web.withContext(async (context) => {
      const page = await openSettings(context);
      await chooseBackup(page, backupText({ "koravent.reports.v1": "[" }));
      await page
        .getByRole("alert")
        .getByText("This backup contains damaged data and was not imported.")
        .waitFor({ timeout: 5_000 });
      assert.equal(await page.getByText("Restore this Koravent backup?").count(), 0);
      assert.equal(await storedProgrammes(page), JSON.stringify(before));
    });
  });

  it("while the timer runs, restore and clear wait and save stays available", async () => {
    await web.withContext(async (context) => {
      const page = await openSettings(context);
      await timerAction(page, "start", 600);
      await page.getByText("End the active session before restoring.").waitFor({ timeout: 5_000 });
      assert.equal(await page.getByRole("button", { name: "Restore backup" }).isDisabled(), true);
      await page.getByText("End the active session before clearing Koravent data.").waitFor();
      assert.equal(await page.getByRole("button", { name: "Clear local data" }).count(), 0);
      assert.equal(await page.getByRole("button", { name: "Save backup" }).isEnabled(), true);
    });
  });
});
