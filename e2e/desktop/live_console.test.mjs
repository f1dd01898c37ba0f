// A programme through the real program: put into storage, launched from its pre-live check,
// its first item started on the live console, then ended into a service report.
//
// With KORAVENT_UPDATE_SCREENSHOT=1 the live console is also saved as docs/live-console.png.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { createProfile, launch, startDisplay, waitFor } from "./harness.mjs";

const SCREENSHOT = fileURLToPath(new URL("../../docs/live-console.png", import.meta.url));
const PROGRAMME_ID = "prg-e2e-desktop";

const item = (order, title, durationSeconds) => ({
  id: `itm-e2e-${order}`,
  programmeId: PROGRAMME_ID,
  order,
  title,
  durationSeconds,
  notes: "",
  pacePolicy: "flexible",
});
const programme = {
  id: PROGRAMME_ID,
  name: "Sunday Service",
  date: "",
  startTime: "",
  autoStart: false,
  autoStop: false,
  status: "ready",
  createdAt: 1,
  updatedAt: 1,
  items: [item(0, "Welcome", 300), item(1, "Worship", 1200), item(2, "Sermon", 1800)],
};

const MAIN_TEXT = `return document.querySelector("main")?.textContent ?? "";`;
const PATHNAME = `return location.pathname;`;
// Clicks the enabled button with exactly this text, inside the given part of the page.
const CLICK = `
  const [text, scope] = arguments;
  const root = document.querySelector(scope);
  const found = root && [...root.querySelectorAll("button")]
    .find((button) => button.textContent.trim() === text && !button.disabled);
  if (!found) return false;
  found.click();
  return true;`;

describe("the live console in the desktop program", () => {
  let display;
  let profile;
  let app;

  const mainShows = (text) =>
    waitFor(async () => (await app.execute(MAIN_TEXT)).includes(text), {
      timeoutMs: 15_000,
      what: `the text ${text}`,
    });
  const click = (text, scope = "main") =>
    waitFor(() => app.execute(CLICK, [text, scope]), { what: `the button ${text}` });
  const atPath = (test) =>
    waitFor(async () => test(await app.execute(PATHNAME)), { what: "the next page" });

  before(async () => {
    display = await startDisplay();
    profile = createProfile();
    app = await launch(display, profile);
    await waitFor(
      () => app.execute(`return document.querySelector('nav[aria-label="Main"]') !== null;`),
      {
        what: "the shell",
      },
    );
  });

  after(async () => {
    await profile?.dispose();
    await display?.stop();
  });

  test("launches, starts and ends a stored programme", async () => {
    await app.execute(
      `localStorage.setItem("koravent.programmes.v1", arguments[0]);
       location.assign(arguments[1]);`,
      [JSON.stringify([programme]), `/programmes/${PROGRAMME_ID}/start`],
    );
    await mainShows("Pre-live check.");
    await click("Launch Programme");
    await atPath((path) => path === `/programmes/${PROGRAMME_ID}/live`);
    await mainShows("Item 0 of 3");

    await click("Start first item");
    await mainShows("Item 1 of 3");
    await mainShows("On deck: Sermon");
    const stored = JSON.parse(
      await app.execute(`return localStorage.getItem("koravent.livesession.v1");`),
    );
    assert.equal(stored.status, "live");
    assert.deepEqual(
      stored.items.map((entry) => entry.status),
      ["current", "upcoming", "upcoming"],
    );

    if (process.env.KORAVENT_UPDATE_SCREENSHOT === "1") {
      // The page has changed since the last frame the webview drew: let it draw twice.
      await app.executeAsync(
        `const done = arguments[arguments.length - 1];
         requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 500)));`,
      );
      const png = await app.request("GET", "/screenshot");
      fs.mkdirSync(new URL("../../docs/", import.meta.url), { recursive: true });
      fs.writeFileSync(SCREENSHOT, Buffer.from(png, "base64"));
    }

    await click("End programme", "main header");
    await waitFor(
      async () =>
        (
          await app.execute(`return document.querySelector('[role="dialog"]')?.textContent ?? "";`)
        ).includes("2 programme items have not been run"),
      {
        what: "the end confirmation",
      },
    );
    await click("End Programme", '[role="dialog"]');
    await atPath((path) => /^\/programmes\/?$/.test(path));

    const reports = JSON.parse(
      await app.execute(`return localStorage.getItem("koravent.reports.v1");`),
    );
    assert.equal(reports.length, 1);
    assert.deepEqual(
      reports[0].items.map((entry) => entry.status),
      ["completed", "not-run", "not-run"],
    );
  });
});
