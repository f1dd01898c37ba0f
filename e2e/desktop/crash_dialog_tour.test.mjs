// What the operator sees at the start after an unclean end, and the guided tour of a first
// start, in the real program.
import assert from "node:assert/strict";
import fs from "node:fs";
import { describe, test } from "node:test";

import { launch, useRunningProgram, waitFor, waitForShell } from "./harness.mjs";
import { CLICK, OPEN_FROM_SIDEBAR } from "./pageScripts.mjs";

const CRASH_DIALOG = '[role="alertdialog"]';
const TOUR = '[role="dialog"][aria-label="Koravent guided tour"]';
const DIALOG = '[role="dialog"]';
const REPORT_FILE = "pending-crash-report.json";

const shown = (app, selector) =>
  app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [selector]);

// The text of what the selector finds, once the page shows it.
const appears = (app, selector, what) =>
  waitFor(async () => (await shown(app, selector)) ?? undefined, { what });

const click = (app, text, scope) =>
  waitFor(() => app.execute(CLICK, [text, scope]), { what: `the button "${text}"` });

// Lets the page take the host's answer to its crash-report question and draw it: the page
// asked at mount, and the host answers in order.
async function settled(app) {
  await app.call("get_pending_crash_report");
  await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`,
  );
}

describe("after the program was killed", () => {
  const program = useRunningProgram({ launched: false });

  test("the next start shows the report until it is deleted, wrapping a long detail", async () => {
    const first = await launch(program.display, program.profile);
    first.signal("SIGKILL");
    assert.equal(await first.waitForExit(), 128 + 9);
    await first.close();

    const app = await launch(program.display, program.profile);
    const text = await appears(app, CRASH_DIALOG, "the crash dialog");
    assert.match(text, /Koravent closed unexpectedly/);
    await click(app, "Review report", CRASH_DIALOG);
    assert.match(
      await shown(app, CRASH_DIALOG),
      /The previous Koravent session ended unexpectedly\./,
    );
    assert.match(await shown(app, CRASH_DIALOG), /linux/);

    await click(app, "Delete report", CRASH_DIALOG);
    assert.equal(await shown(app, CRASH_DIALOG), null);
    await waitFor(() => !program.profile.exists(REPORT_FILE), { what: "the report's removal" });
    assert.equal(await app.execute(OPEN_FROM_SIDEBAR, ["/help"]), true);
    await waitFor(
      () => app.execute(`return document.querySelector("h1")?.textContent === "Help & FAQ";`),
      {
        what: "the help page",
      },
    );
    await settled(app);
    assert.equal(await shown(app, CRASH_DIALOG), null, "the next page shows none");

    // A detail without a single space still wraps inside the dialog.
    const report = {
      id: "crash-1765929600000",
      occurredAtMs: 1765929600000,
      appVersion: "0.22.10",
      operatingSystem: "linux",
      summary: "Koravent encountered a native application error.",
      technicalDetail: "x".repeat(4000),
    };
    fs.writeFileSync(program.profile.dataFile(REPORT_FILE), JSON.stringify(report, null, 2));
    assert.equal(await app.execute(OPEN_FROM_SIDEBAR, ["/"]), true);
    await appears(app, CRASH_DIALOG, "the crash dialog on the next page");
    await click(app, "Review report", CRASH_DIALOG);
    const widths = await app.execute(
      `const detail = document.querySelector('[data-testid="crash-technical-detail"]');
       const dialog = document.querySelector(arguments[0]);
       return { detail: [detail.scrollWidth, detail.clientWidth, detail.textContent.length],
                dialog: [dialog.scrollWidth, dialog.clientWidth] };`,
      [CRASH_DIALOG],
    );
    assert.equal(widths.detail[2], 4000);
    assert.ok(widths.detail[0] <= widths.detail[1], `detail ${widths.detail}`);
    assert.ok(widths.dialog[0] <= widths.dialog[1], `dialog ${widths.dialog}`);
    await click(app, "Dismiss", CRASH_DIALOG);
    await waitFor(() => !program.profile.exists(REPORT_FILE), { what: "the report's removal" });
  });
});

describe("the guided tour, then updates in a build that cannot replace itself", () => {
  const program = useRunningProgram({ launched: false });
  let next;

  test("shows at the first start, and after Skip tour not after a restart", async () => {
    const first = await launch(program.display, program.profile, { tour: true });
    const text = await appears(first, TOUR, "the tour");
    assert.match(text, /Welcome to Koravent/);
    await click(first, "Skip tour", TOUR);
    assert.equal(await shown(first, TOUR), null);
    await first.send("quit_app");
    assert.equal(await first.waitForExit(), 0);
    await first.close();

    next = await launch(program.display, program.profile, { tour: true });
    await waitForShell(next);
    await settled(next);
    assert.equal(await shown(next, TOUR), null);
    assert.equal(await shown(next, CRASH_DIALOG), null);
  });

  test("a manual check says updates are not available here", async () => {
    await click(next, "Check for updates", "aside");
    const text = await appears(next, DIALOG, "the update check's dialog");
    // Its title names the updates; it does not call a check this build cannot make complete.
    assert.equal(await shown(next, `${DIALOG} h2`), "Software updates");
    assert.match(text, /Software updates are not available in this build of Koravent\./);
  });
});
