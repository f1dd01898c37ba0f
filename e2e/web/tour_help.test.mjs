// The guided tour's highlight and card against the real layout, the help page's pictures, and
// what the update checks say in a plain browser.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1200, height: 800 });

// The sidebar entries in tour order; the first step has no target, and a guest's locked
// Collaboration entry carries none either.
const TARGETS = [
  null,
  "home",
  "quick-timer",
  "rooms",
  "quiz",
  "programmes",
  "templates",
  "collaboration",
  "outputs",
  "activity",
  "reports",
  "help",
  "settings",
];

// The open step's highlight, card and entry boxes as the page lays them out.
function layout(page, target) {
  return page.evaluate((target) => {
    const box = (element) => {
      if (element === null) return null;
      const { left, top, width, height } = element.getBoundingClientRect();
      return { left, top, width, height };
    };
    return {
      counter: document.querySelector('[data-testid="tour-card"] p')?.textContent,
      highlight: box(document.querySelector('[data-testid="tour-highlight"]')),
      card: box(document.querySelector('[data-testid="tour-card"]')),
      entry: target === null ? null : box(document.querySelector(`[data-tour="${target}"]`)),
      window: { width: window.innerWidth, height: window.innerHeight },
    };
  }, target);
}

function assertPlacement(seen, step) {
  const what = `step ${step + 1} at ${seen.window.width}×${seen.window.height}`;
  assert.equal(seen.counter, `Koravent tour · ${step + 1} of 13`, what);
  if (seen.entry === null) {
    assert.equal(seen.highlight, null, what);
    const centre = seen.card.left + seen.card.width / 2;
    assert.ok(Math.abs(centre - seen.window.width / 2) <= 1, `${what}: card centred`);
    return;
  }
  const { entry, highlight, card } = seen;
  const close = (a, b, name) => assert.ok(Math.abs(a - b) <= 0.5, `${what}: ${name} ${a} ≠ ${b}`);
  close(highlight.left, entry.left - 5, "left");
  close(highlight.top, entry.top - 4, "top");
  close(highlight.width, entry.width + 10, "width");
  close(highlight.height, entry.height + 8, "height");
  close(card.left, Math.max(236, highlight.left + highlight.width + 18), "card left");
  close(card.top, Math.min(Math.max(20, highlight.top), seen.window.height - 300), "card top");
  close(card.width, Math.min(384, seen.window.width - 32), "card width");
}

// The layout once the page has taken the new window size and drawn the step for it; the
// last one seen must then be placed right.
async function settledLayout(page, step, size) {
  let seen;
  const placed = () => {
    try {
      assertPlacement(seen, step);
      return true;
    } catch {
      return false;
    }
  };
  await waitFor(
    async () => {
      seen = await layout(page, TARGETS[step]);
      return seen.window.width === size.width && seen.window.height === size.height && placed();
    },
    { what: `step ${step + 1} at ${size.width}×${size.height}` },
  ).catch(() => {});
  assertPlacement(seen, step);
  return seen;
}

describe("guided tour", () => {
  it("frames each sidebar entry, and again after the window is resized", async () => {
    await web.withContext(
      async (context) => {
        const page = await openShellPage(context, web.baseUrl);
        const tour = page.getByRole("dialog", { name: "Koravent guided tour" });
        await tour.waitFor({ timeout: 10_000 });
        for (let step = 0; step < TARGETS.length; step += 1) {
          if (step > 0) await page.keyboard.press("ArrowRight");
          for (const size of [
            { width: 1200, height: 800 },
            { width: 1000, height: 700 },
          ]) {
            await page.setViewportSize(size);
            const seen = await settledLayout(page, step, size);
            // A guest's Collaboration entry is a button without a tour target.
            if (TARGETS[step] === "collaboration") assert.equal(seen.entry, null);
          }
        }
        await page.getByRole("button", { name: "Finish" }).click();
        await tour.waitFor({ state: "detached" });
        assert.equal(
          await page.evaluate(() => localStorage.getItem("koravent.tour.v1")),
          "complete",
        );
      },
      { tour: true },
    );
  });
});

describe("help page", () => {
  it("loads every guide's picture", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl, "/help");
      await page.getByRole("heading", { name: "Help & FAQ" }).waitFor();
      const guides = page.locator("details").filter({ has: page.locator("img") });
      assert.equal(await guides.count(), 4);
      for (let index = 0; index < 4; index += 1) await guides.nth(index).locator("summary").click();
      const pictures = await waitFor(
        async () => {
          const seen = await page.evaluate(() =>
            [...document.querySelectorAll("details img")].map((image) => ({
              src: new URL(image.src).pathname,
              alt: image.alt,
              width: image.complete ? image.naturalWidth : 0,
            })),
          );
          return seen.every((picture) => picture.width > 0) ? seen : undefined;
        },
        { what: "the help pictures to load" },
      );
      assert.deepEqual(
        pictures.map((picture) => picture.src),
        [
          "/help/quick-timer.png",
          "/help/new-programme.png",
          "/help/output-settings.png",
          "/help/software-updates.png",
        ],
      );
    });
  });
});

describe("update checks in a plain browser", () => {
  it("say they are available in the desktop app", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl, "/settings");
      const text = "Update checks are available in the desktop app.";
      const nav = page.getByRole("navigation", { name: "Main" }).locator("..");
      await nav.getByRole("button", { name: "Check for updates" }).click();
      const dialog = page.getByRole("dialog", { name: "Update check complete" });
      await dialog.getByText(text).waitFor();
      await dialog.getByRole("button", { name: "Close" }).click();

      const section = page.getByRole("region", { name: "Software updates" });
      await section.getByRole("button", { name: "Check for updates" }).click();
      await section.getByText(text).waitFor();
    });
  });
});
