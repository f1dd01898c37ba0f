// Start-up of the real program under Xvfb: time from asking WebKitWebDriver to start it until
// the main window's first paint, and the memory of the program with its WebKit helpers.
// Prints figures; never passes or fails. Needs KORAVENT_BIN.
import { setTimeout as sleep } from "node:timers/promises";

import {
  createProfile,
  launch,
  processName,
  processTree,
  proportionalKb,
  residentKb,
  startDisplay,
} from "../e2e/desktop/harness.mjs";
import { fixed, median } from "./lib/stats.mjs";

const RUNS = 5;
// Memory is read once the page has had a moment to settle after its first frame.
const SETTLE_MS = 1500;

// Resolves with epoch milliseconds of the first contentful paint (if WebKit reports one) and of
// the first frame after the document finished loading.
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
Promise.all([firstPaint, frame]).then(([paint, frameAt]) => done({ paint, frameAt }));
`;

function memory(pid) {
  const processes = processTree(pid).map((p) => ({
    pid: p,
    name: processName(p),
    rssKb: residentKb(p),
    anonKb: residentKb(p, "RssAnon"),
    pssKb: proportionalKb(p),
  }));
  const sumMb = (key) => processes.reduce((sum, p) => sum + p[key], 0) / 1024;
  return {
    processes,
    rssMb: sumMb("rssKb"),
    anonMb: sumMb("anonKb"),
    pssMb: sumMb("pssKb"),
  };
}

async function measureOnce(display, profile) {
  const app = await launch(display, profile);
  try {
    const { paint, frameAt } = await app.executeAsync(PAINT_SCRIPT, [], 30_000);
    await sleep(SETTLE_MS);
    return {
      toPaintMs: paint === null ? NaN : paint - app.launchedAt,
      toFrameMs: frameAt - app.launchedAt,
      memory: memory(app.pid),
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
  for (let i = 0; i < RUNS; i += 1)
    runs.push(await measureOnce(display, profile));

  console.log(`startup (median of ${RUNS} starts, Xvfb, existing profile)`);
  console.log(
    `  launch -> first contentful paint     ${fixed(median(runs.map((r) => r.toPaintMs)))} ms`,
  );
  console.log(
    `  launch -> load complete + 1st frame  ${fixed(median(runs.map((r) => r.toFrameMs)))} ms   (aim: < 1000 ms)`,
  );
  console.log(
    `    each run (frame): ${runs.map((r) => fixed(r.toFrameMs, 0)).join(", ")} ms`,
  );
  console.log(`  memory with the main window open (after ${SETTLE_MS} ms)`);
  console.log(
    `  summed VmRSS   ${fixed(median(runs.map((r) => r.memory.rssMb)))} MB   (aim: < 250 MB)`,
  );
  console.log(
    `  summed Pss     ${fixed(median(runs.map((r) => r.memory.pssMb)))} MB   (shared pages counted once)`,
  );
  console.log(
    `  summed RssAnon ${fixed(median(runs.map((r) => r.memory.anonMb)))} MB   (without mapped files)`,
  );
  for (const p of runs.at(-1).memory.processes) {
    console.log(
      `    ${p.name.padEnd(18)} VmRSS ${fixed(p.rssKb / 1024).padStart(6)} MB   ` +
        `Pss ${fixed(p.pssKb / 1024).padStart(6)} MB   RssAnon ${fixed(p.anonKb / 1024).padStart(6)} MB`,
    );
  }
} finally {
  await profile.dispose();
  await display.stop();
}
