// A programme through the real program: put into storage, launched from its pre-live check,
// its first item started on the live console, then ended into a service report.
//
// With KORAVENT_UPDATE_SCREENSHOT=1 the live console is also saved as docs/live-console.png.
import assert from "node:assert/strict";
import fs from "node:fs";
import { before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { readyProgramme } from "../lib/readyProgramme.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { CLICK, MAIN_TEXT, SHELL_READY } from "./pageScripts.mjs";

const SCREENSHOT = fileURLToPath(new URL("../../docs/live-console.png", import.meta.url));
const PROGRAMME_ID = "prg-e2e-desktop";

const programme = readyProgramme(PROGRAMME_ID, [
  ["Welcome", 300],
  ["Worship", 1200],
  ["Sermon", 1800],
]);

const PATHNAME = `return location.pathname;`;

describe("the live console in the desktop program", () => {
  const program = useRunningProgram();

  const mainShows = (text) =>
    waitFor(async () => (await program.app.execute(MAIN_TEXT)).includes(text), {
      timeoutMs: 15_000,
      what: `the text ${text}`,
    });
  const click = (text, scope = "main") =>
    waitFor(() => program.app.execute(CLICK, [text, scope]), { what: `the button ${text}` });
  const atPath = (test) =>
    waitFor(async () => test(await program.app.execute(PATHNAME)), { what: "the next page" });

  before(async () => {
    await waitFor(() => program.app.execute(SHELL_READY), {
      what: "the shell",
    });
  });

  test("launches, starts and ends a stored programme", async () => {
    await program.app.execute(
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
      await program.app.execute(`return localStorage.getItem("koravent.livesession.v1");`),
    );
    assert.equal(stored.status, "live");
    assert.deepEqual(
      stored.items.map((entry) => entry.status),
      ["current", "upcoming", "upcoming"],
    );

    if (process.env.KORAVENT_UPDATE_SCREENSHOT === "1") {
      // The page has changed since the last frame the webview drew: let it draw twice.
      await program.app.executeAsync(
        `const done = arguments[arguments.length - 1];
         requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 500)));`,
      );
      const png = await program.app.request("GET", "/screenshot");
      fs.mkdirSync(new URL("../../docs/", import.meta.url), { recursive: true });
      fs.writeFileSync(SCREENSHOT, Buffer.from(png, "base64"));
    }

    await click("End programme", "main header");
    await waitFor(
      async () =>
        (
          await program.app.execute(
            `return document.querySelector('[role="dialog"]')?.textContent ?? "";`,
          )
        ).includes("2 programme items have not been run"),
      {
        what: "the end confirmation",
      },
    );
    await click("End Programme", '[role="dialog"]');
    await atPath((path) => /^\/programmes\/?$/.test(path));

    const reports = JSON.parse(
      await program.app.execute(`return localStorage.getItem("koravent.reports.v1");`),
    );
    assert.equal(reports.length, 1);
    assert.deepEqual(
      reports[0].items.map((entry) => entry.status),
      ["completed", "not-run", "not-run"],
    );
  });
});
