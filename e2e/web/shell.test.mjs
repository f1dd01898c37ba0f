// The shell in a plain browser: two pages of one origin share the live timer, a reload keeps
// a running countdown, the theme and the sidebar remember the operator's choices, and unknown
// paths get the not-found page.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import {
  bannerClock,
  clockSeconds,
  openShellPage,
  timerAction,
  timerSnapshot,
  usePreviewBrowser,
  waitFor,
} from "./harness.mjs";

const web = usePreviewBrowser({ width: 1280, height: 800 });

const waitForClock = (page, accept, what) =>
  waitFor(
    async () => {
      const text = await bannerClock(page);
      return text !== null && accept(clockSeconds(text)) ? text : undefined;
    },
    { what },
  );

describe("two pages of the same origin", () => {
  it("follow each other as the timer starts, pauses and is adjusted", async () => {
    await web.withContext(async (context) => {
      const operator = await openShellPage(context, web.baseUrl);
      const other = await openShellPage(context, web.baseUrl);
      assert.equal(await bannerClock(other), null);

      await timerAction(operator, "start", 600);
      await waitForClock(
        other,
        (s) => s > 590 && s <= 600,
        "the other page to show the started timer",
      );
      await other.getByRole("link", { name: "Return to Live Timer" }).waitFor({ timeout: 5000 });
      assert.equal(await other.getByText("Live Timer", { exact: true }).count(), 1);

      await timerAction(operator, "pause");
      const paused = await timerSnapshot(operator);
      assert.equal(paused.endsAt, null);
      const pausedClock = await waitFor(
        async () => {
          const snapshot = await timerSnapshot(other);
          return snapshot.revision === paused.revision ? bannerClock(other) : undefined;
        },
        { what: "the other page to take the pause" },
      );
      await sleep(1200);
      assert.equal(await bannerClock(other), pausedClock, "a paused clock stands still");

      await timerAction(operator, "adjust", 120);
      const adjusted = clockSeconds(pausedClock) + 120;
      await waitForClock(other, (s) => s === adjusted, "the other page to show two minutes more");

      await timerAction(operator, "resume");
      await timerAction(operator, "adjust", -30);
      await waitForClock(
        other,
        (s) => s < adjusted - 25 && s > adjusted - 40,
        "the running timer to lose 30 s",
      );
      const running = await bannerClock(other);
      await waitFor(async () => (await bannerClock(other)) !== running, {
        what: "the clock to keep counting",
      });
    });
  });
});

describe("reload", () => {
  it("keeps a running countdown", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl);
      await timerAction(page, "start", 300);
      const before = await timerSnapshot(page);
      await sleep(1100);
      await page.reload();
      await page.getByRole("navigation", { name: "Main" }).waitFor({ timeout: 10_000 });
      const afterReload = await waitForClock(
        page,
        (s) => s < 300 && s > 290,
        "the countdown after reload",
      );
      const snapshot = await timerSnapshot(page);
      assert.equal(snapshot.sessionId, before.sessionId);
      assert.equal(snapshot.endsAt, before.endsAt);
      await waitFor(async () => clockSeconds(await bannerClock(page)) < clockSeconds(afterReload), {
        what: "the countdown to go on counting",
      });
    });
  });
});

describe("theme", () => {
  const isDark = (page) => page.evaluate(() => document.documentElement.classList.contains("dark"));

  it("the home page toggle switches the look and the choice survives a reload", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl);
      await page.emulateMedia({ colorScheme: "light" });
      assert.equal(await isDark(page), false);
      await page.getByRole("button", { name: "Switch to dark mode" }).click();
      assert.equal(await isDark(page), true);
      assert.equal(await page.evaluate(() => document.documentElement.style.colorScheme), "dark");
      await page.reload();
      await page.getByRole("button", { name: "Switch to light mode" }).waitFor({ timeout: 10_000 });
      assert.equal(await isDark(page), true);
      await page.getByRole("button", { name: "Switch to light mode" }).click();
      assert.equal(await isDark(page), false);
      assert.equal(await page.evaluate(() => localStorage.getItem("koravent.theme.v1")), "light");
    });
  });

  it("follows the system colour scheme at once while the choice is system", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl);
      await page.emulateMedia({ colorScheme: "light" });
      await waitFor(async () => (await isDark(page)) === false, { what: "the light look" });
      await page.emulateMedia({ colorScheme: "dark" });
      await waitFor(() => isDark(page), { what: "the dark look" });
    });
  });
});

describe("sidebar", () => {
  const sidebarWidth = (page) =>
    page.evaluate(() => document.querySelector("aside").getBoundingClientRect().width);

  it("stays collapsed across a reload", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl);
      assert.equal(await sidebarWidth(page), 13.5 * 16);
      await page.getByRole("button", { name: "Collapse sidebar" }).click();
      await waitFor(async () => (await sidebarWidth(page)) === 4.75 * 16, {
        what: "the narrow sidebar",
      });
      await page.reload();
      await page.getByRole("button", { name: "Expand sidebar" }).waitFor({ timeout: 10_000 });
      assert.equal(await sidebarWidth(page), 4.75 * 16);
      // Every entry is back; a guest's locked Collaboration entry carries no tour target.
      const targets = await page
        .locator("[data-tour]")
        .evaluateAll((entries) => entries.map((entry) => entry.dataset.tour));
      assert.deepEqual(targets, [
        "home",
        "quick-timer",
        "rooms",
        "quiz",
        "programmes",
        "templates",
        "outputs",
        "activity",
        "reports",
        "help",
        "settings",
      ]);
      assert.equal(await page.getByTitle("Sign in to use Collaboration").count(), 1);
    });
  });
});

describe("unknown paths", () => {
  it('"/nope" shows the not-found page, which leads home', async () => {
    await web.withContext(async (context) => {
      const page = await context.newPage();
      await page.goto(`${web.baseUrl}/nope`);
      await page.getByRole("heading", { name: "Page not found" }).waitFor({ timeout: 10_000 });
      assert.equal(await page.getByText("404", { exact: true }).count(), 1);
      assert.equal(await page.title(), "Koravent");
      await page.getByRole("link", { name: "Go home" }).click();
      await page.getByRole("heading", { name: "Koravent", level: 1 }).waitFor({ timeout: 10_000 });
      assert.equal(await page.title(), "Koravent Live Event Timer");
    });
  });
});
