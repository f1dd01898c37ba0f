// Closing the main window of the real program: with nothing live it quits at once, with live
// work it asks first, and a live session left by a killed run is ended by the next start.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { readyProgramme } from "../lib/readyProgramme.mjs";
import { launch, useRunningProgram, waitFor } from "./harness.mjs";
import { CLICK } from "./pageScripts.mjs";

const RUN_KEY = "koravent.desktop.app-run.v1";
const SESSION_KEY = "koravent.livesession.v1";
const REPORTS_KEY = "koravent.reports.v1";
const OUTPUT_LABEL = "koravent-output-quit";
const PROGRAMME_ID = "prg-e2e-quit";

// The programme of these tests: two ten-minute items.
const programme = {
  ...readyProgramme(PROGRAMME_ID, [
    ["Welcome", 600],
    ["Sermon", 600],
  ]),
  name: "Evening Service",
};

const DIALOG_TEXT = `return document.querySelector('[role="dialog"]')?.textContent ?? "";`;

const stored = async (app, key) =>
  JSON.parse(await app.execute(`return localStorage.getItem(arguments[0]);`, [key]));
const click = (app, text, scope = "main") =>
  waitFor(() => app.execute(CLICK, [text, scope]), {
    what: `the button ${text}`,
  });
const dialogText = (app) => app.execute(DIALOG_TEXT);

// The guard listens for the close once the run check has stored this run's id. While a page
// loads, the driver may fail a script: that only means "not yet".
async function guardReady(app) {
  app.runId ??= await app.call("app_run_id");
  await waitFor(
    () =>
      app.execute(`return localStorage.getItem(arguments[0]);`, [RUN_KEY]).then(
        (stored) => stored === app.runId,
        () => false,
      ),
    { timeoutMs: 15_000, what: "the run check of the main window" },
  );
}

// Runs the stored programme's first item from the live console. The page loads anew; the run
// key is put aside first so that the new page's guard shows when it listens again (nothing is
// live yet for its run check to end).
async function startSession(app) {
  await guardReady(app);
  await app.execute(
    `localStorage.setItem("koravent.programmes.v1", arguments[0]);
     localStorage.setItem(arguments[2], "page-reload");
     location.assign(arguments[1]);`,
    [JSON.stringify([programme]), `/programmes/${PROGRAMME_ID}/start`, RUN_KEY],
  );
  await guardReady(app);
  await click(app, "Launch Programme");
  await click(app, "Start first item");
  await waitFor(async () => (await stored(app, SESSION_KEY))?.currentItemId != null, {
    what: "the first item to start",
  });
}

describe("closing the main window", () => {
  const program = useRunningProgram({ launched: false });

  test("with nothing live quits at once: displays closed, marker removed, code 0", async () => {
    const app = await launch(program.display, program.profile);
    await guardReady(app);
    await app.call("webview:create_webview_window", {
      label: OUTPUT_LABEL,
      url: "/display?output=quit",
      width: 640,
      height: 360,
    });
    assert.ok((await app.call("window:get_all_windows")).includes(OUTPUT_LABEL));

    await app.send("window:close");
    assert.equal(await app.waitForExit(), 0, app.programLog());
    assert.equal(program.profile.exists("run-in-progress"), false);
    assert.equal(app.isRunning(), false);
    await app.close();
  });

  test("with the timer running asks first and stays open", async () => {
    const app = await launch(program.display, program.profile);
    await guardReady(app);
    // A running timer reaches the main window's timer store as another window publishes it.
    const now = Date.now();
    const timer = {
      sessionId: "dv-e2e-quit",
      revision: 50,
      updatedAt: now,
      originalDuration: 600,
      storedRemaining: 600,
      endsAt: now + 600_000,
      startedAt: now,
      pausedAt: null,
      live: true,
      message: "",
      displayMode: "timer",
      warningMode: "automatic",
      customAmberAt: null,
      customBlinkAt: null,
    };
    await app.execute(
      `new BroadcastChannel(arguments[0]).postMessage({ __koravent: true, kind: "state", channel: arguments[0], payload: arguments[1] });`,
      ["koravent-live", timer],
    );
    await waitFor(
      () =>
        app.execute(
          `return document.querySelector('[data-testid="return-banner-clock"]') !== null;`,
        ),
      { what: "the running timer in the sidebar" },
    );

    await app.call("window:close");
    await waitFor(
      async () => (await dialogText(app)).includes("End the current session and quit?"),
      {
        what: "the quit confirmation",
      },
    );
    assert.equal(app.isRunning(), true);
    assert.ok((await app.call("window:get_all_windows")).includes("main"));

    await click(app, "Keep Koravent Open", '[role="dialog"]');
    await waitFor(async () => (await dialogText(app)) === "", {
      what: "the dialog to close",
    });
    assert.equal(app.isRunning(), true);
    assert.ok((await app.call("window:get_all_windows")).includes("main"));
    await app.close();
  });

  test("End Session & Quit completes the session, records it and exits 0", async () => {
    const app = await launch(program.display, program.profile);
    await startSession(app);

    await app.call("window:close");
    await click(app, "End Session & Quit", '[role="dialog"]');
    assert.equal(await app.waitForExit(), 0, app.programLog());
    assert.equal(program.profile.exists("run-in-progress"), false);
    await app.close();

    // What the quit left in storage, read by the next start.
    const next = await launch(program.display, program.profile);
    await guardReady(next);
    const session = await stored(next, SESSION_KEY);
    assert.equal(session.status, "completed");
    const reports = await stored(next, REPORTS_KEY);
    assert.equal(reports.length, 1);
    assert.equal(reports[0].programmeName, "Evening Service");
    await next.close();
  });
});

describe("a new start after the program was killed", () => {
  const program = useRunningProgram({ launched: false });

  test("ends the live session at its last written time and records it", async () => {
    const first = await launch(program.display, program.profile);
    await startSession(first);
    const left = await stored(first, SESSION_KEY);
    first.signal("SIGKILL");
    assert.equal(await first.waitForExit(), 128 + 9);
    await first.close();

    const next = await launch(program.display, program.profile);
    await guardReady(next);
    // The kill is reported to the operator at this start.
    await waitFor(
      () =>
        next.execute(
          `return document.querySelector('[role="alertdialog"] h2')?.textContent ===
             "Koravent closed unexpectedly";`,
        ),
      { what: "the crash dialog" },
    );
    const session = await stored(next, SESSION_KEY);
    assert.equal(session.id, left.id);
    assert.equal(session.status, "completed");
    assert.equal(session.actualEnd, left.updatedAt);
    const reports = await stored(next, REPORTS_KEY);
    assert.deepEqual(
      reports.map((report) => report.programmeName),
      ["Evening Service"],
    );
  });
});
