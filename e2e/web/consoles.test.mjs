// The operator consoles in a plain browser: a quick timer from set-up to its end, a
// programme put into storage run from its pre-live check to its service report, and a live
// programme resumed after a reload.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { readyProgramme } from "../lib/readyProgramme.mjs";
import {
  bannerClock,
  clockSeconds,
  openShellPage,
  timerAction,
  usePreviewBrowser,
  waitFor,
} from "./harness.mjs";

const web = usePreviewBrowser({ width: 1600, height: 1000 });

const button = (page, name) => page.getByRole("button", { name, exact: true });
const dialog = (page) => page.getByRole("dialog");
const countdown = (page) => page.getByTestId("big-countdown");
// The console's own header; the request panel beside it has one too.
const consoleHeader = (page) => page.locator("main header").first();
const waitForPath = (page, pathname) =>
  waitFor(() => new URL(page.url()).pathname === pathname, { what: `the page ${pathname}` });
const waitForText = (locator, text) =>
  waitFor(async () => (await locator.textContent())?.includes(text), {
    timeoutMs: 15_000,
    what: `the text ${text}`,
  });

describe("the quick timer", () => {
  it("starts, pauses, runs into overtime and ends", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl, "/quick-timer");
      const length = page.getByTestId("quick-timer-length");
      // A timer never used on this computer starts from the default length.
      await waitForText(length, "20:00");

      await button(page, "5 min").click();
      await waitForText(length, "05:00");
      assert.equal(await button(page, "5 min").getAttribute("aria-pressed"), "true");
      await page.getByPlaceholder("mm or mm:ss").fill("1:75");
      await page.getByPlaceholder("mm or mm:ss").press("Enter");
      await waitForText(length, "02:15");
      await page.getByPlaceholder("mm or mm:ss").fill("abc");
      await button(page, "Set").click();
      assert.equal(await page.getByPlaceholder("mm or mm:ss").inputValue(), "abc");
      for (let step = 0; step < 3; step += 1) await button(page, "Decrease one minute").click();
      await waitForText(length, "01:00");

      await button(page, "Start Timer").click();
      await waitForPath(page, "/live");
      await waitForText(page.getByRole("heading", { level: 1 }), "Quick Timer · 01:00 set");
      await button(page, "Pause").click();
      await waitForText(consoleHeader(page), "Paused");
      await button(page, "Resume").click();
      await waitForText(consoleHeader(page), "Live");

      await button(page, "−1 min").click();
      await waitForText(countdown(page), "-00:10");
      assert.equal(await countdown(page).getAttribute("data-colour"), "red");
      const colour = await countdown(page).evaluate((element) => getComputedStyle(element).color);
      const red = await page.evaluate(() => {
        const probe = document.createElement("span");
        probe.className = "text-timer-red";
        document.body.append(probe);
        const value = getComputedStyle(probe).color;
        probe.remove();
        return value;
      });
      assert.equal(colour, red);

      await button(page, "End Timer").click();
      await waitForText(dialog(page), "End current timer?");
      await dialog(page).getByRole("button", { name: "End Timer" }).click();
      await waitForPath(page, "/quick-timer");
      await waitForText(page.getByTestId("quick-timer-length"), "01:00");
    });
  });
});

const PROGRAMME_ID = "prg-e2e-consoles";
const programme = readyProgramme(PROGRAMME_ID, [
  ["Welcome", 420],
  ["Worship", 300],
  ["Notices", 3723],
  ["Closing", 120],
]);

describe("a programme run from its pre-live check", () => {
  it("launches, moves through its items and ends with one report", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl);
      await page.evaluate((stored) => {
        localStorage.setItem("koravent.programmes.v1", JSON.stringify([stored]));
      }, programme);
      // A quick timer still runs: launching must ask before it ends it.
      await timerAction(page, "start", 600);
      await page.goto(`${web.baseUrl}/programmes/${PROGRAMME_ID}/start`);
      await waitForText(page.locator("main"), "Pre-live check.");
      await waitForText(page.locator("main dl"), "1h 16m");

      await button(page, "Launch Programme").click();
      await waitForText(dialog(page), "End Quick Timer and launch programme?");
      await button(page, "End Timer & Launch Programme").click();
      await waitForPath(page, `/programmes/${PROGRAMME_ID}/live`);
      await waitForText(consoleHeader(page), "Item 0 of 4");
      await waitForText(countdown(page), "07:00");

      await button(page, "Start first item").click();
      await waitForText(consoleHeader(page), "Item 1 of 4");
      await button(page, "+5").click();
      await waitForText(page.locator("main"), "Planned 07:00 · Allocated 12:00");
      await waitForText(page.locator("main"), "On deck: Notices");
      await button(page, "Next item").click();
      await waitForText(consoleHeader(page), "Item 2 of 4");

      await page.getByRole("button", { name: /Closing/ }).click();
      await waitForText(dialog(page), "Move live timer to Closing?");
      await button(page, "Move").click();
      await waitForText(consoleHeader(page), "Item 4 of 4");
      await waitForText(page.locator("main"), "End of programme");

      await consoleHeader(page).getByRole("button", { name: "End programme" }).click();
      await waitForText(
        dialog(page),
        "The live timer stops, the stage display clears and the programme is marked completed.",
      );
      await button(page, "End Programme").click();
      await waitFor(() => /^\/programmes\/?$/.test(new URL(page.url()).pathname), {
        what: "the programme list",
      });

      const reports = JSON.parse(
        await page.evaluate(() => localStorage.getItem("koravent.reports.v1")),
      );
      assert.equal(reports.length, 1);
      assert.equal(reports[0].programmeId, PROGRAMME_ID);
      assert.deepEqual(
        reports[0].items.map(({ title, status, allocatedSeconds }) => [
          title,
          status,
          allocatedSeconds,
        ]),
        [
          ["Welcome", "completed", 720],
          ["Worship", "completed", 300],
          ["Notices", "skipped", 3723],
          ["Closing", "completed", 120],
        ],
      );
    });
  });
});

const TALK_ID = "prg-e2e-resume";
const talk = readyProgramme(TALK_ID, [
  ["Talk", 600],
  ["Closing", 120],
]);

// The programme list with the sidebar collapsed shows no return banner, so nothing on the
// reloaded page has read the timer before "Resume session" is pressed.
describe("a live programme after a reload onto the programme list", () => {
  it("resumes the running item where it stood", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl);
      await page.evaluate((stored) => {
        localStorage.setItem("koravent.programmes.v1", JSON.stringify([stored]));
        localStorage.setItem("koravent.sidebar.collapsed", "true");
      }, talk);
      await page.goto(`${web.baseUrl}/programmes/${TALK_ID}/start`);
      await button(page, "Launch Programme").click();
      await waitForPath(page, `/programmes/${TALK_ID}/live`);
      await button(page, "Start first item").click();
      await waitForText(consoleHeader(page), "Item 1 of 2");
      // 500 of the talk's 600 seconds have gone; its allocation stays 600.
      await timerAction(page, "adjust", -500);
      await waitFor(async () => clockSeconds((await countdown(page).textContent()) ?? "") <= 100, {
        what: "100 seconds left",
      });

      await page.goto(`${web.baseUrl}/programmes/`);
      await waitForText(page.locator("main"), "Unfinished live session");
      assert.equal(await page.locator("[data-collapsed=true]").count(), 1);
      assert.equal(await bannerClock(page), null);
      await button(page, "Resume session").click();
      await waitForPath(page, `/programmes/${TALK_ID}/live`);

      const display = await context.newPage();
      await display.goto(`${web.baseUrl}/display`);
      const left = await waitFor(
        async () => {
          const text = await display.getByTestId("stage-digits").textContent();
          return text === null ? undefined : clockSeconds(text);
        },
        { what: "the stage display's countdown" },
      );
      assert.ok(left > 60 && left <= 100, `the stage display shows ${left} s left`);
    });
  });
});
