// How the program ends: the normal exit paths, and a second copy against the same data folder.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { createProfile, launch, runDirect, startDisplay } from "./harness.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(async () => {
  await display?.stop();
});

async function openOutputWindow(app) {
  await app.call("webview:create_webview_window", {
    label: "koravent-output-test",
    url: "/display?output=test",
    width: 640,
    height: 360,
  });
}

describe("a normal exit ends with code 0 and removes the run marker", () => {
  const cases = [
    { name: "quit_app", end: (app) => app.send("quit_app") },
    {
      name: "quit_app with an output window open",
      prepare: openOutputWindow,
      end: (app) => app.send("quit_app"),
    },
    { name: "SIGTERM", end: (app) => app.signal("SIGTERM") },
    { name: "SIGINT", end: (app) => app.signal("SIGINT") },
  ];

  for (const { name, prepare, end } of cases) {
    test(name, async (t) => {
      const profile = createProfile();
      t.after(() => profile.dispose());

      const first = await launch(display, profile);
      const runId = await first.call("app_run_id");
      assert.equal(profile.read("run-in-progress"), runId);
      if (prepare) await prepare(first);

      await end(first);
      assert.equal(await first.waitForExit(), 0, first.programLog());
      assert.equal(profile.exists("run-in-progress"), false);
      await first.close();

      // The start after a clean end finds nothing to report and marks its own run.
      const second = await launch(display, profile);
      assert.equal(await second.call("get_pending_crash_report"), null);
      assert.equal(profile.exists("pending-crash-report.json"), false);
      const nextRunId = await second.call("app_run_id");
      assert.notEqual(nextRunId, runId);
      assert.equal(profile.read("run-in-progress"), nextRunId);
    });
  }
});

describe("a second copy on the same data folder", () => {
  let profile;
  let first;

  before(async () => {
    profile = createProfile();
    first = await launch(display, profile);
  });
  after(async () => {
    await profile?.dispose();
  });

  test("says so and exits 0, leaving the first copy and its marker alone", async () => {
    const runId = await first.call("app_run_id");

    const second = await runDirect(display, profile);
    assert.equal(second.timedOut, false, "the second copy did not end");
    assert.equal(second.code, 0, second.stderr);
    assert.match(second.stderr, /^Koravent is already running\.$/m);

    assert.equal(first.isRunning(), true);
    assert.equal(await first.call("app_run_id"), runId);
    assert.equal(profile.read("run-in-progress"), runId);
    assert.equal(profile.exists("pending-crash-report.json"), false);
  });
});
