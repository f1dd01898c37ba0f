// Start-up of the real program under Xvfb: time from asking WebKitWebDriver to start it until
// the main window's first frame, the steps on the way, and the memory of the program with its WebKit helpers.
// Prints figures; never passes or fails. Needs KORAVENT_BIN.
import fs from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import {
  createProfile,
  launch,
  processName,
  processTree,
  startDisplay,
} from "../e2e/desktop/harness.mjs";
import { programMemory } from "./lib/processMemory.mjs";
import { fixed, median } from "./lib/stats.mjs";

const RUNS = 5;
// Memory is read once the page has had a moment to settle after its first frame.
const SETTLE_MS = 1500;

// Resolves with epoch milliseconds of the first contentful paint (if WebKit reports one), of
// the first frame after the document finished loading, and of the page's own steps: its start,
// the document's arrival, the scripts run (DOMContentLoaded follows the module scripts) and the
// end of loading.
const PAINT_SCRIPT = `
const done = arguments[arguments.length - 1];
const epoch = (t) => performance.timeOrigin + t;
const firstPaint = new Promise((resolve) => {
  const found = () => performance.getEntriesByName("first-contentful-paint")[0];
  if (found()) return resolve(epoch(found().startTime));
  const observer = new PerformanceObserver(() => {
    if (found()) { observer.disconnect(); resolve(epoch(found().startTime)); }
  });
  observer.observe({ type: "paint", buffered: true });
  setTimeout(() => resolve(null), 10000);
});
const loaded = new Promise((resolve) => {
  if (document.readyState === "complete") resolve();
  else window.addEventListener("load", () => resolve(), { once: true });
});
const frame = loaded.then(() => new Promise((resolve) => requestAnimationFrame(() => resolve(epoch(performance.now())))));
Promise.all([firstPaint, frame]).then(([paint, frameAt]) => {
  const navigation = performance.getEntriesByType("navigation")[0];
  done({
    paint,
    frameAt,
    pageStart: performance.timeOrigin,
    documentAt: navigation ? epoch(navigation.responseEnd) : null,
    ranAt: navigation ? epoch(navigation.domContentLoadedEventEnd) : null,
    loadAt: navigation ? epoch(navigation.loadEventEnd) : null,
  });
});
`;

const TICKS_PER_SECOND = 100;

// Milliseconds since boot at which a process started, to the kernel's 10 ms tick.
function startTicksMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (Number(fields[19]) * 1000) / TICKS_PER_SECOND;
}

async function measureOnce(display, profile) {
  const app = await launch(display, profile);
  try {
    const page = await app.executeAsync(PAINT_SCRIPT, [], 30_000);
    const webProcess = processTree(app.pid).find((p) =>
      processName(p).startsWith("WebKitWebProces"),
    );
    await sleep(SETTLE_MS);
    const since = (at) => (at === null || at === undefined ? NaN : at - app.launchedAt);
    // The launch wrapper writes the program's pid as it starts it; the web process's start
    // counts from there on the kernel's clock.
    const programAt = fs.statSync(path.join(app.dir, "pid")).mtimeMs;
    const webAt =
      webProcess === undefined
        ? null
        : programAt + startTicksMs(webProcess) - startTicksMs(app.pid);
    return {
      toPaintMs: since(page.paint),
      toFrameMs: since(page.frameAt),
      steps: {
        "program started": since(programAt),
        "web process started": since(webAt),
        "page started": since(page.pageStart),
        "document arrived": since(page.documentAt),
        "scripts run (DOMContentLoaded)": since(page.ranAt),
        "first contentful paint": since(page.paint),
        "load complete": since(page.loadAt),
        "first frame after load": since(page.frameAt),
      },
      memory: programMemory(app.pid),
    };
  } finally {
    await app.close();
  }
}

const display = await startDisplay();
const profile = createProfile();
try {
  // The first start creates the webview's storage; the figures are for a returning user.
  await measureOnce(display, profile);
  const runs = [];
  for (let i = 0; i < RUNS; i += 1) runs.push(await measureOnce(display, profile));

  console.log(`startup (median of ${RUNS} starts, Xvfb, existing profile)`);
  console.log(
    `  launch -> load complete + 1st frame  ${fixed(median(runs.map((r) => r.toFrameMs)))} ms   (aim: <= 500 ms)`,
  );
  console.log(`    each run (frame): ${runs.map((r) => fixed(r.toFrameMs, 0)).join(", ")} ms`);
  console.log("  where the time goes (ms after the driver was asked to start the program, median)");
  for (const step of Object.keys(runs[0].steps)) {
    const values = runs.map((r) => r.steps[step]);
    console.log(
      `    ${step.padEnd(32)} ${fixed(median(values)).padStart(7)}   (${values.map((v) => fixed(v, 0)).join(", ")})`,
    );
  }
  console.log(`  memory with the main window open (after ${SETTLE_MS} ms)`);
  console.log(
    `  summed Pss     ${fixed(median(runs.map((r) => r.memory.pssMb)))} MB   (aim: <= 150 MB; bench/memory.mjs has the breakdown)`,
  );
  console.log(`  summed VmRSS   ${fixed(median(runs.map((r) => r.memory.rssMb)))} MB`);
} finally {
  await profile.dispose();
  await display.stop();
}
