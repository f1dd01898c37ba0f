// Frame cost of the stage display inside the real program under Xvfb (the same stage as
// bench/display_frame.mjs draws in Chromium): the main window opens it as a fullscreen output
// window while the timer counts with a ticker message and the clock box on. WebKit has no
// performance counters for a page, so the cost is the processor time the stage's web process
// (its main thread apart), the program itself and the X server spend per frame the stage draws.
// Prints figures; never passes or fails. Needs KORAVENT_BIN.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";

import {
  createProfile,
  launch,
  processName,
  processTree,
  startDisplay,
  waitForShell,
} from "../e2e/desktop/harness.mjs";
import { openStageDisplay } from "./lib/stageDisplay.mjs";
import { aimNote, fixed, median, percentile } from "./lib/stats.mjs";

const WINDOWS = 8;
const WINDOW_MS = 2000;
const TICKS_PER_SECOND = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

// Processor milliseconds a process (or one of its threads) has used so far.
function cpuMs(pid, tid) {
  try {
    const where = tid === undefined ? `/proc/${pid}/stat` : `/proc/${pid}/task/${tid}/stat`;
    const stat = fs.readFileSync(where, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS_PER_SECOND;
  } catch {
    return 0;
  }
}

const webProcesses = (pid) =>
  processTree(pid).filter((p) => processName(p).startsWith("WebKitWebProces"));

// Counts the stage's frames and keeps the gaps between them.
const COUNTER_SCRIPT = `
window.__frames = 0;
window.__gaps = [];
let last = performance.now();
const count = (now) => {
  window.__frames += 1;
  if (window.__gaps.length < 100000) window.__gaps.push(now - last);
  last = now;
  requestAnimationFrame(count);
};
requestAnimationFrame(count);
return true;`;

const display = await startDisplay();
const profile = createProfile();
try {
  const app = await launch(display, profile);
  try {
    await waitForShell(app);
    const before = webProcesses(app.pid);
    const stageHandle = await openStageDisplay(app);
    const added = webProcesses(app.pid).filter((p) => !before.includes(p));
    // One web process for both windows when the stage shares the main window's.
    const stagePid = added[0] ?? before[0];
    const sample = () => ({
      stage: cpuMs(stagePid),
      stageMain: cpuMs(stagePid, stagePid),
      program: cpuMs(app.pid),
      server: cpuMs(display.serverPid),
      at: performance.now(),
    });

    const perFrame = { stage: [], stageMain: [], program: [], server: [], total: [], fps: [] };
    let gaps = [];
    await app.inWindow(stageHandle, async () => {
      await app.execute(COUNTER_SCRIPT);
      await sleep(1000);
      for (let window = 0; window < WINDOWS; window += 1) {
        const startFrames = await app.execute("return window.__frames;");
        const start = sample();
        await sleep(WINDOW_MS);
        const end = sample();
        const frames = Math.max(1, (await app.execute("return window.__frames;")) - startFrames);
        for (const key of ["stage", "stageMain", "program", "server"])
          perFrame[key].push((end[key] - start[key]) / frames);
        perFrame.total.push(
          (end.stage + end.program + end.server - start.stage - start.program - start.server) /
            frames,
        );
        perFrame.fps.push((frames * 1000) / (end.at - start.at));
      }
      gaps = await app.execute("return window.__gaps.slice(60);");
    });

    const line = (label, values, aim, digits = 2) =>
      console.log(
        `  ${label.padEnd(40)} median ${fixed(median(values), digits)}, max ${fixed(Math.max(...values), digits)}   ${aimNote(aim)}`,
      );
    console.log(
      `desktop "/display" output window counting, ticker and clock on, Xvfb 1920 × 1080, ` +
        `${WINDOWS} windows of ${WINDOW_MS} ms (processor time per drawn frame)`,
    );
    line(
      "stage web process, main thread ms/frame",
      perFrame.stageMain,
      "under 4 ms of main-thread work per frame",
    );
    line("stage web process, all threads ms/frame", perFrame.stage);
    line("koravent (UI process) ms/frame", perFrame.program);
    line("X server ms/frame", perFrame.server);
    line("sum ms/frame", perFrame.total);
    line("frames per second", perFrame.fps, undefined, 1);
    console.log(
      `  gap between frames: median ${fixed(median(gaps))} ms, p99 ${fixed(percentile(gaps, 0.99))} ms, ` +
        `max ${fixed(Math.max(...gaps))} ms   ${aimNote(null)}`,
    );
  } finally {
    await app.close();
  }
} finally {
  await profile.dispose();
  await display.stop();
}
