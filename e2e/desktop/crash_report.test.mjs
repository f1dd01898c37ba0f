// What the next start makes of a run that ended without the exit path: the unclean-exit report,
// the update restart that must not be taken for one, and the temporary files of a write it cut
// short.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";

import { createProfile, launch, startDisplay } from "./harness.mjs";

const UNCLEAN_SUMMARY = "The previous Koravent session ended unexpectedly.";
const UNCLEAN_DETAIL =
  "Unexpected process termination detected during the next launch.";
const REPORT_KEYS = [
  "id",
  "occurredAtMs",
  "appVersion",
  "operatingSystem",
  "summary",
  "technicalDetail",
];

let display;
before(async () => {
  display = await startDisplay();
});
after(async () => {
  await display?.stop();
});

// Ends the program the hard way: no exit event, so the run marker stays behind.
async function killHard(app) {
  app.signal("SIGKILL");
  assert.equal(await app.waitForExit(), 128 + 9);
  await app.close();
}

describe("after the program was killed", () => {
  let profile;
  let app;
  let report;

  before(() => {
    profile = createProfile();
  });
  after(async () => {
    await profile?.dispose();
  });

  test("the run marker stays behind", async () => {
    app = await launch(display, profile);
    const runId = await app.call("app_run_id");
    assert.equal(await app.call("get_pending_crash_report"), null);
    await killHard(app);
    assert.equal(profile.read("run-in-progress"), runId);
  });

  test("the next start answers the unclean-exit report, as stored in the file", async () => {
    app = await launch(display, profile);
    report = await app.call("get_pending_crash_report");
    assert.deepEqual(Object.keys(report), REPORT_KEYS);
    assert.equal(report.summary, UNCLEAN_SUMMARY);
    assert.equal(report.technicalDetail, UNCLEAN_DETAIL);
    assert.equal(report.operatingSystem, "linux");
    assert.equal(report.appVersion, "0.22.10");
    assert.match(report.id, /^crash-\d+$/);
    assert.ok(report.occurredAtMs >= Number(report.id.slice("crash-".length)));

    const text = profile.read("pending-crash-report.json");
    assert.deepEqual(JSON.parse(text), report);
    assert.deepEqual(Object.keys(JSON.parse(text)), REPORT_KEYS);
    assert.match(text, /^\{\n {2}"id": "crash-\d+",\n/);
    assert.equal(
      text.endsWith("}"),
      true,
      "no line end after the closing brace",
    );

    // Asking does not consume it.
    assert.deepEqual(await app.call("get_pending_crash_report"), report);
    assert.equal(profile.read("run-in-progress"), await app.call("app_run_id"));
  });

  test("another forced end keeps the pending report instead of writing a new one", async () => {
    await killHard(app);
    app = await launch(display, profile);
    assert.deepEqual(await app.call("get_pending_crash_report"), report);
  });

  test("delete_pending_crash_report removes it, and succeeds when nothing is left", async () => {
    assert.equal(await app.call("delete_pending_crash_report"), null);
    assert.equal(profile.exists("pending-crash-report.json"), false);
    assert.equal(await app.call("get_pending_crash_report"), null);
    assert.equal(await app.call("delete_pending_crash_report"), null);
  });
});

describe("a forced end during an update restart", () => {
  test("is not reported once prepare_for_update_restart was called, and only once", async (t) => {
    const profile = createProfile();
    t.after(() => profile.dispose());

    const first = await launch(display, profile);
    const notBefore = Date.now();
    assert.equal(await first.call("prepare_for_update_restart"), null);
    const planned = profile.read("update-restart-planned");
    assert.match(planned, /^\d+$/);
    assert.ok(Number(planned) >= notBefore && Number(planned) <= Date.now());
    await killHard(first);

    const second = await launch(display, profile);
    assert.equal(await second.call("get_pending_crash_report"), null);
    assert.equal(profile.exists("pending-crash-report.json"), false);
    assert.equal(profile.exists("update-restart-planned"), false);
    assert.equal(
      profile.read("run-in-progress"),
      await second.call("app_run_id"),
    );
    await killHard(second);

    // The planned marker excused one forced end only.
    const third = await launch(display, profile);
    assert.equal(
      (await third.call("get_pending_crash_report"))?.summary,
      UNCLEAN_SUMMARY,
    );
  });

  test("is reported when the restart was cancelled first", async (t) => {
    const profile = createProfile();
    t.after(() => profile.dispose());

    const first = await launch(display, profile);
    assert.equal(await first.call("prepare_for_update_restart"), null);
    assert.equal(await first.call("cancel_update_restart"), null);
    assert.equal(profile.exists("update-restart-planned"), false);
    assert.equal(
      await first.call("cancel_update_restart"),
      null,
      "cancelling twice still succeeds",
    );
    await killHard(first);

    const second = await launch(display, profile);
    assert.equal(
      (await second.call("get_pending_crash_report"))?.summary,
      UNCLEAN_SUMMARY,
    );
    assert.equal(profile.exists("pending-crash-report.json"), true);
  });
});

describe("temporary files that a crash mid-write left behind", () => {
  test("the next start removes those older than an hour and keeps younger ones", async (t) => {
    const profile = createProfile();
    t.after(() => profile.dispose());
    fs.mkdirSync(profile.dataDir, { recursive: true, mode: 0o700 });
    const stale = ".pending-crash-report.json.a1B2c3";
    const young = ".run-in-progress.Zz9Yy8";
    for (const [name, ageMs] of [
      [stale, 2 * 3600_000],
      [young, 60_000],
    ]) {
      fs.writeFileSync(profile.dataFile(name), "part of a write");
      const at = new Date(Date.now() - ageMs);
      fs.utimesSync(profile.dataFile(name), at, at);
    }

    const app = await launch(display, profile);
    await app.call("app_run_id");
    assert.equal(profile.exists(stale), false);
    assert.equal(profile.exists(young), true);
  });
});
