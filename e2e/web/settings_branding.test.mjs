// Report branding and the general preferences with two settings pages open side by side in one
// browser profile: what one page changes shows in the other at once, except the appearance,
// which each page reads only as it loads. The logo is a real 4000 × 3000 JPEG made in the page.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { makePhotoJpeg } from "../lib/photoJpeg.mjs";
import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 900 });
const SETTINGS_KEY = "koravent.settings.v1";

const timeFormatHint = (time) =>
  `Clock times such as programme start and planned finish show as ${time}. Countdown timers are unaffected.`;

const previewLine = (page) =>
  page.locator("p", { hasText: "Report preview:" }).textContent({ timeout: 5_000 });

const choice = (page, group, option) =>
  page.getByRole("group", { name: group }).getByRole("button", { name: option });

const isDark = (page) => page.evaluate(() => document.documentElement.classList.contains("dark"));

// The stored logo's start and its decoded size, or null while none is stored.
const storedLogo = (page) =>
  page.evaluate(async (key) => {
    const url = JSON.parse(localStorage.getItem(key) ?? "null")?.settings?.organisationLogoDataUrl;
    if (typeof url !== "string") return null;
    const image = new Image();
    image.src = url;
    await image.decode();
    return { start: url.slice(0, 23), width: image.naturalWidth, height: image.naturalHeight };
  }, SETTINGS_KEY);

async function openSettings(context) {
  const page = await openShellPage(context, web.baseUrl, "/settings");
  await page.getByRole("region", { name: "Report branding" }).waitFor({ timeout: 10_000 });
  return page;
}

describe("report branding and general preferences in two settings pages", () => {
  let context;
  let first;
  let second;

  before(async () => {
    // A 12-hour locale, so that choosing "24-hour" is a change.
    context = await web.newContext({ locale: "en-US" });
    first = await openSettings(context);
    second = await openSettings(context);
  });
  after(() => context?.close());

  it("shows a change made in one page in the other without a reload", async () => {
    const controls = [
      {
        name: "report colour",
        change: (page) => page.getByLabel("Primary report colour").fill("#1f5fa8"),
        shown: async (page) =>
          (await page.getByLabel("Primary report colour").inputValue()) === "#1f5fa8",
      },
      {
        name: "24-hour time",
        change: (page) => choice(page, "Time format", "24-hour").click(),
        shown: (page) => page.getByText(timeFormatHint("14:30"), { exact: true }).isVisible(),
      },
      {
        name: "12-hour time",
        change: (page) => choice(page, "Time format", "12-hour").click(),
        shown: (page) => page.getByText(timeFormatHint("2:30 PM"), { exact: true }).isVisible(),
      },
    ];
    for (const control of controls) {
      await control.change(first);
      await waitFor(() => control.shown(second), { what: `the ${control.name} in the other page` });
      assert.equal(await control.shown(first), true, `the ${control.name} in the page itself`);
    }
  });

  it("stores a 4000 × 3000 JPEG logo at 320 × 240, shows it in both pages and removes it from both", async () => {
    assert.equal(await previewLine(second), "Report preview: Koravent without a logo.");
    const photo = Buffer.from(
      await first.evaluate(makePhotoJpeg, { width: 4000, height: 3000 }),
      "base64",
    );
    assert.ok(photo.length > 1_000_000 && photo.length < 2_000_000, `${photo.length} bytes`);
    await first
      .getByLabel("Upload logo")
      .setInputFiles({ name: "photo.jpg", mimeType: "image/jpeg", buffer: photo });

    const logo = await waitFor(async () => (await storedLogo(first)) ?? false, {
      timeoutMs: 20_000,
      what: "the stored logo",
    });
    assert.deepEqual(logo, { start: "data:image/jpeg;base64,", width: 320, height: 240 });
    for (const page of [first, second]) {
      await page
        .getByRole("img", { name: "Organisation logo preview" })
        .waitFor({ timeout: 5_000 });
      await page.getByLabel("Replace logo").waitFor({ state: "attached", timeout: 5_000 });
      assert.equal(await previewLine(page), "Report preview: Koravent with your logo.");
    }

    await second
      .getByRole("region", { name: "Report branding" })
      .getByRole("button", { name: "Remove" })
      .click();
    for (const page of [first, second]) {
      await waitFor(
        async () => (await previewLine(page)) === "Report preview: Koravent without a logo.",
        { what: "the preview line without a logo" },
      );
      assert.equal(await page.getByRole("img", { name: "Organisation logo preview" }).count(), 0);
    }
    assert.equal(await storedLogo(first), null);
  });

  it("takes the appearance into the other page only when that page loads again", async () => {
    await choice(first, "Appearance", "Dark").click();
    assert.equal(await isDark(first), true);
    assert.equal(await choice(first, "Appearance", "Dark").getAttribute("aria-pressed"), "true");

    // A setting that does travel, changed after the appearance: once it has arrived, the
    // appearance had every chance to arrive too.
    await choice(first, "Time format", "24-hour").click();
    await waitFor(() => second.getByText(timeFormatHint("14:30"), { exact: true }).isVisible(), {
      what: "the time format in the other page",
    });
    assert.equal(await isDark(second), false);
    assert.equal(
      await choice(second, "Appearance", "Follow computer").getAttribute("aria-pressed"),
      "true",
    );

    await second.reload();
    await choice(second, "Appearance", "Dark").waitFor({ timeout: 30_000 });
    assert.equal(await isDark(second), true);
    assert.equal(await choice(second, "Appearance", "Dark").getAttribute("aria-pressed"), "true");
  });
});
