// The Downloads saves through the page bridge of the real program.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { launch, useRunningProgram } from "./harness.mjs";

const ACTIVITY_CSV =
  '"Date and time","Category","Action","Detail","Actor"\r\n' +
  '"2024-05-05 10:00","timer","Started","Welcome — 5:00","Operator"\r\n';

describe("saves to Downloads", () => {
  const program = useRunningProgram();

  test("save_activity_log twice gives the plain name, then copy (1), with the bytes as sent", async () => {
    const downloads = program.profile.env.XDG_DOWNLOAD_DIR;
    const first = await program.app.call("save_activity_log", { content: ACTIVITY_CSV });
    const second = await program.app.call("save_activity_log", { content: ACTIVITY_CSV });
    assert.equal(first, path.join(downloads, "Koravent-activity-log.csv"));
    assert.equal(second, path.join(downloads, "Koravent-activity-log (1).csv"));
    assert.equal(fs.readFileSync(second, "utf8"), ACTIVITY_CSV);
  });

  test("the sample CSV is the web interface's file, byte for byte", async () => {
    const saved = await program.app.call("save_bundled_quiz_sample", { format: "csv" });
    assert.equal(path.basename(saved), "Koravent-sample-quiz.csv");
    const shipped = new URL("../../web/public/koravent-sample-quiz.csv", import.meta.url);
    assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(shipped)));
  });

  test("a refused content answers its sentence as a plain string and writes nothing", async () => {
    const before = fs.readdirSync(program.profile.env.XDG_DOWNLOAD_DIR).length;
    const answer = await program.app.invoke("save_koravent_backup", { content: "[]" });
    assert.deepEqual(answer, {
      ok: false,
      error: "The backup format is not supported.",
      errorType: "string",
    });
    assert.equal(fs.readdirSync(program.profile.env.XDG_DOWNLOAD_DIR).length, before);
  });
});

describe("PDF saves", () => {
  const program = useRunningProgram({ launched: false });

  test("bytes that are not a whole PDF are refused as the task's plain-string answer", async () => {
    const app = await launch(program.display, program.profile);
    const pdfWithLineEnd = [...Buffer.from("%PDF-1.7\n%%EOF\n")];
    assert.deepEqual(await app.invoke("save_quiz_report_pdf", { bytes: pdfWithLineEnd }), {
      ok: false,
      error: "The PDF quiz report is not valid.",
      errorType: "string",
    });
    await app.close();
  });

  test("a second Save As from the same window answers null; the program ends while the first waits", async () => {
    const app = await launch(program.display, program.profile);
    await app.execute(
      `window.__KORAVENT_HOST__
         .invoke("save_service_report_pdf", { bytes: arguments[0], singleService: true })
         .catch(() => {});
       return true;`,
      [[...Buffer.from("%PDF-1.7 %%EOF")]],
    );
    // Time for the window to open; the exit must not wait for its answer.
    await sleep(500);
    // A second click while that window is open opens no second one: the call answers null.
    assert.deepEqual(
      await app.invoke("save_service_report_pdf", {
        bytes: [...Buffer.from("%PDF-1.7 %%EOF")],
        singleService: true,
      }),
      { ok: true, value: null },
    );
    await app.send("quit_app");
    assert.equal(await app.waitForExit(), 0, app.programLog());
  });
});
