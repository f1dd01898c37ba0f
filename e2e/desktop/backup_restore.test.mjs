// Backups in the real program: a restore with the stage display open closes it and its values
// hold after the reload and after the next start; saving lands in Downloads.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { launch, useRunningProgram, waitFor } from "./harness.mjs";

const SETTINGS_KEY = "koravent.settings.v1";
const OUTPUTS_KEY = "koravent.outputs.v1";
const LIVE_OUTPUTS_KEY = "koravent.outputs.live.v1";
const SHELL_READY = `return document.querySelector('nav[aria-label="Main"]') !== null;`;
const CLICK = `const [text] = arguments;
  const found = [...document.querySelectorAll("button")].find(
    (button) => button.textContent.trim() === text && !button.disabled);
  if (!found) return false;
  found.click();
  return true;`;
// Hands a file to the backup chooser as a picked file would arrive.
const CHOOSE = `const [text] = arguments;
  const input = document.querySelector('input[aria-label="Choose Koravent backup"]');
  if (!input) return false;
  const files = new DataTransfer();
  files.items.add(new File([text], "Koravent-backup.json", { type: "application/json" }));
  input.files = files.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
  return true;`;
const STATUSES = `return [...document.querySelectorAll('[role="status"]')].map((node) => node.textContent);`;

// The page may be between loads: a failed script only means "not yet".
const stored = (app, key) =>
  app.execute(`return localStorage.getItem(arguments[0]);`, [key]).then(
    (text) => (text === null ? null : JSON.parse(text)),
    () => undefined,
  );

const MAIN_TEXT = `return document.querySelector("main")?.innerText ?? "";`;

async function open(app, pathname, text) {
  await waitFor(() => app.execute(SHELL_READY).catch(() => false), { what: "the shell" });
  await app.execute(`location.assign(arguments[0]); return true;`, [pathname]);
  await waitFor(async () => (await app.execute(MAIN_TEXT).catch(() => "")).includes(text), {
    timeoutMs: 15_000,
    what: `the text ${text} on ${pathname}`,
  });
}

const click = (app, text) => waitFor(() => app.execute(CLICK, [text]), { what: text });

const stageName = (outputs) => outputs?.find((output) => output.id === "stage-display")?.name;

// The restored settings and outputs, in the lasting and the live outputs record alike.
async function restoredHold(app) {
  const settings = await stored(app, SETTINGS_KEY);
  return (
    settings?.settings?.organisationName === "Restored Church" &&
    stageName(await stored(app, OUTPUTS_KEY)) === "Restored Stage" &&
    stageName((await stored(app, LIVE_OUTPUTS_KEY))?.outputs) === "Restored Stage"
  );
}

describe("restoring a backup in the desktop program", () => {
  const program = useRunningProgram();

  test("closes the stage display and the restored values hold after the reload and a restart", async () => {
    const { app } = program;
    await open(app, "/settings", "Backup and restore");
    const opened = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__koraventOutputWindows.openOutputWindow("/display", null, "stage-display")
         .then(() => done(true), (error) => done(String(error)));`,
    );
    assert.equal(opened, true);
    await waitFor(async () => (await app.call("window:get_all_windows")).length === 2, {
      timeoutMs: 15_000,
      what: "the stage display",
    });
    const outputs = await waitFor(() => stored(app, OUTPUTS_KEY), { what: "the stored outputs" });
    assert.equal(stageName(outputs), "Stage Display");

    const restoredOutputs = outputs.map((output) =>
      output.id === "stage-display" ? { ...output, name: "Restored Stage" } : output,
    );
    const backup = JSON.stringify({
      product: "Koravent",
      schemaVersion: 1,
      appVersion: "3.2.0",
      exportedAt: "2026-03-01T09:30:15.120Z",
      data: {
        [OUTPUTS_KEY]: JSON.stringify(restoredOutputs),
        [SETTINGS_KEY]: JSON.stringify({
          revision: 1,
          updatedAt: 1,
          settings: { organisationName: "Restored Church", timeFormat: "12h" },
        }),
      },
    });
    assert.equal(await app.execute(CHOOSE, [backup]), true);
    await click(app, "Replace and restore");

    await waitFor(async () => (await app.call("window:get_all_windows")).length === 1, {
      timeoutMs: 15_000,
      what: "the stage display to close",
    });
    await waitFor(() => app.execute(SHELL_READY).catch(() => false), { what: "the home page" });
    assert.equal(await app.execute(`return location.pathname;`), "/");
    await waitFor(() => restoredHold(app), { what: "the restored values after the reload" });

    // Time for the web process to write storage to disk before the program ends.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await app.send("quit_app");
    assert.equal(await app.waitForExit(), 0, app.programLog());
    await app.close();

    const next = await launch(program.display, program.profile);
    // The outputs page starts the outputs store, which rewrites the lasting record from what it
    // loaded at start.
    await open(next, "/outputs", "Restored Stage");
    await waitFor(() => restoredHold(next), { what: "the restored values after a restart" });
    program.app = next;
  });

  test("saving gives the file's name in Downloads", async () => {
    const { app } = program;
    await open(app, "/settings", "Backup and restore");
    await click(app, "Save backup");
    await waitFor(
      async () =>
        (await app.execute(STATUSES)).includes("Backup saved in Downloads: Koravent-backup.json"),
      { timeoutMs: 15_000, what: "the saved status" },
    );
  });
});
