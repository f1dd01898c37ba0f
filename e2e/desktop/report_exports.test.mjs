// The reports and activity pages' CSV exports through the real program: the files land in the
// test's Downloads with the bytes the pages wrote, and the pages name them.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { before, describe, test } from "node:test";

import {
  ACTIVITY_KEY,
  REPORTS_KEY,
  lastMonthCsv,
  programmeActivityCsv,
  seededActivity,
  seededReports,
} from "../lib/reportSeeds.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { CLICK, MAIN_TEXT } from "./pageScripts.mjs";

const STATUS = `return document.querySelector('main [role="status"]')?.textContent ?? "";`;

describe("CSV exports in the desktop program", () => {
  const program = useRunningProgram();
  const now = Date.now();
  const reports = seededReports(now);
  const activity = seededActivity(now);

  const open = async (pathname, waitForText) => {
    await program.app.execute(`location.assign(arguments[0]);`, [pathname]);
    await waitFor(async () => (await program.app.execute(MAIN_TEXT)).includes(waitForText), {
      timeoutMs: 15_000,
      what: `the text ${waitForText}`,
    });
  };
  const click = (text) => waitFor(() => program.app.execute(CLICK, [text, "main"]), { what: text });
  const statusReads = (text) =>
    waitFor(async () => (await program.app.execute(STATUS)) === text, {
      timeoutMs: 15_000,
      what: `the status ${text}`,
    });
  const downloaded = (name) => path.join(program.profile.env.XDG_DOWNLOAD_DIR, name);

  before(async () => {
    await waitFor(
      () =>
        program.app.execute(`return document.querySelector('nav[aria-label="Main"]') !== null;`),
      { what: "the shell" },
    );
    await program.app.execute(
      `localStorage.setItem(arguments[0], arguments[1]);
       localStorage.setItem(arguments[2], arguments[3]);`,
      [REPORTS_KEY, JSON.stringify(reports), ACTIVITY_KEY, JSON.stringify(activity)],
    );
  });

  test("Download CSV saves the period's service report", async () => {
    await open("/reports", "Evening Prayer");
    await click("Download CSV");
    await statusReads("Saved in Downloads: Koravent-service-report.csv");
    assert.equal(
      fs.readFileSync(downloaded("Koravent-service-report.csv"), "utf8"),
      lastMonthCsv(reports),
    );
  });

  test("Export CSV saves the shown activity", async () => {
    await open("/activity", "Programme launched");
    await click("Programme");
    await waitFor(async () => !(await program.app.execute(MAIN_TEXT)).includes("Timer started"), {
      what: "the programme entries alone",
    });
    await click("Export CSV");
    await statusReads("Saved in Downloads: Koravent-activity-log.csv");
    assert.equal(
      fs.readFileSync(downloaded("Koravent-activity-log.csv"), "utf8"),
      programmeActivityCsv(activity),
    );
  });
});
