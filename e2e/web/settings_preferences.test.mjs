// Two settings pages of one browser, side by side as two windows: every timer, message and ticker
// preference changed in one shows in the other without a reload, and resetting the preferences
// brings the default presets back in both.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 900 });
const DEFAULT_PRESETS = ["WRAP UP", "5 MINUTES", "2 MINUTES", "PLEASE FINISH"];

async function openSettings(context) {
  const page = await openShellPage(context, web.baseUrl, "/settings");
  await page.getByRole("button", { name: "Reset settings to default" }).waitFor();
  // Gone after any reload: the other page must follow without one.
  await page.evaluate(() => (window.__sameSettingsPage = true));
  return page;
}

const choice = (page, group, option) =>
  page.getByRole("group", { name: group }).getByRole("button", { name: option, exact: true });
const pressed = async (page, group, option) =>
  (await choice(page, group, option).getAttribute("aria-pressed")) === "true";
const field = (page, name) => page.getByLabel(name, { exact: true });
const fieldValue = (page, name) => field(page, name).inputValue();
const presetTexts = (page) =>
  page
    .getByRole("list", { name: "Message presets" })
    .getByRole("listitem")
    .allTextContents()
    .then((texts) => texts.map((text) => text.replace(/Edit$/, "").trim()));
const samePresets = async (page, expected) =>
  JSON.stringify(await presetTexts(page)) === JSON.stringify(expected);
const isShown = (locator) => locator.isVisible();

// Each control: what the operator does in one page, and what the other page then shows.
const controls = [
  {
    name: "Default quick timer",
    async change(page) {
      await field(page, "Default quick timer duration").fill("25");
      await field(page, "Default quick timer duration").press("Enter");
    },
    shown: async (page) => (await fieldValue(page, "Default quick timer duration")) === "25:00",
  },
  {
    name: "Warning mode",
    change: (page) => choice(page, "Warning mode", "Custom").click(),
    shown: (page) => isShown(page.getByRole("group", { name: "Custom warning defaults" })),
  },
  {
    name: "Custom warning times",
    async change(page) {
      await field(page, "Amber starts at").fill("6:00");
      await field(page, "Blinking amber starts at").fill("2:00");
      await field(page, "Blinking amber starts at").press("Enter");
    },
    shown: async (page) =>
      (await fieldValue(page, "Amber starts at")) === "06:00" &&
      (await fieldValue(page, "Blinking amber starts at")) === "02:00",
  },
  ...[
    ["Normal / Green", "#123456"],
    ["Warning / Amber", "#abcdef"],
    ["Overtime / Red", "#fedcba"],
  ].map(([label, colour]) => ({
    name: label,
    change: (page) => field(page, label).fill(colour),
    shown: async (page) => (await fieldValue(page, label)) === colour,
  })),
  {
    name: "Restore default colours",
    change: (page) => page.getByRole("button", { name: "Restore default colours" }).click(),
    shown: async (page) =>
      (await fieldValue(page, "Normal / Green")) === "#22c55e" &&
      (await fieldValue(page, "Warning / Amber")) === "#f59e0b" &&
      (await fieldValue(page, "Overtime / Red")) === "#ef4444",
  },
  {
    name: "Warning pulse",
    change: (page) => choice(page, "Warning pulse", "Off").click(),
    shown: (page) => pressed(page, "Warning pulse", "Off"),
  },
  {
    name: "adding a preset",
    async change(page) {
      await field(page, "New preset message").fill("Doors open");
      await field(page, "New preset message").press("Enter");
    },
    shown: (page) => samePresets(page, [...DEFAULT_PRESETS, "Doors open"]),
  },
  {
    name: "editing a preset",
    async change(page) {
      const row = page.getByRole("listitem").filter({ hasText: "Doors open" });
      await row.getByRole("button", { name: "Edit" }).click();
      await field(page, "Preset message").fill("Doors closing");
      await field(page, "Preset message").press("Enter");
    },
    shown: (page) => samePresets(page, [...DEFAULT_PRESETS, "Doors closing"]),
  },
  {
    name: "moving a preset",
    change: (page) => page.getByRole("button", { name: "Move Doors closing up" }).click(),
    shown: (page) =>
      samePresets(page, ["WRAP UP", "5 MINUTES", "2 MINUTES", "Doors closing", "PLEASE FINISH"]),
  },
  {
    name: "deleting a preset",
    change: (page) => page.getByRole("button", { name: "Delete WRAP UP" }).click(),
    shown: (page) =>
      samePresets(page, ["5 MINUTES", "2 MINUTES", "Doors closing", "PLEASE FINISH"]),
  },
  ...[
    ["Ticker speed", "Fast"],
    ["Message size", "Large"],
    ["Ticker position", "Top"],
  ].map(([group, option]) => ({
    name: group,
    change: (page) => choice(page, group, option).click(),
    shown: (page) => pressed(page, group, option),
  })),
];

describe("the preferences of the settings page in two windows", () => {
  it("each change reaches the other page, and reset restores the defaults in both", async () => {
    await web.withContext(async (context) => {
      const pages = [await openSettings(context), await openSettings(context)];
      // Alternating the page that changes covers both directions.
      for (const [index, control] of controls.entries()) {
        const [changing, watching] = index % 2 === 0 ? pages : [...pages].reverse();
        await control.change(changing);
        await waitFor(() => control.shown(changing), { what: `${control.name} in its own page` });
        await waitFor(() => control.shown(watching), { what: `${control.name} in the other page` });
      }

      const [first] = pages;
      await first.getByRole("button", { name: "Reset settings to default" }).click();
      await first.getByRole("status").filter({ hasText: "Settings restored" }).waitFor();
      for (const page of pages) {
        await waitFor(() => samePresets(page, DEFAULT_PRESETS), { what: "the default presets" });
        await waitFor(() => pressed(page, "Ticker position", "Bottom"), { what: "the default" });
        assert.equal(await page.evaluate(() => window.__sameSettingsPage), true);
      }
    });
  });

  it("the ProPresenter address holds what is typed, down to an empty field", async () => {
    await web.withContext(async (context) => {
      const page = await openSettings(context);
      await choice(page, "Integration", "On").click();
      const host = field(page, "ProPresenter computer");
      await host.click();
      await host.press("ControlOrMeta+a");
      await host.press("Backspace");
      assert.equal(await host.inputValue(), "");
      const testConnection = page.getByRole("button", { name: "Test connection" });
      await testConnection.click();
      await page
        .getByRole("alert")
        .filter({ hasText: "Enter the ProPresenter computer address." })
        .waitFor();

      await host.pressSequentially("localhost");
      assert.equal(await host.inputValue(), "localhost");
      await field(page, "API port").fill("99999");
      await testConnection.click();
      await page
        .getByRole("alert")
        .filter({ hasText: "Enter a valid ProPresenter API port." })
        .waitFor();
      const stored = await page.evaluate(
        () => JSON.parse(localStorage.getItem("koravent.settings.v1")).settings,
      );
      assert.equal(stored.proPresenterHost, "localhost");
      assert.equal(stored.proPresenterPort, 99999);
    });
  });
});
