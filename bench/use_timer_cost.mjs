// Main-thread cost of the live countdown in a plain browser: the home page with the shell open
// (the sidebar's return banner follows `useTimer`, re-rendering every 100 ms while counting).
// Measures the renderer's main-thread task time through Chromium's performance metrics, while
// the timer counts and, for comparison, while it is idle. Prints figures; never passes or fails.
import { setTimeout as sleep } from "node:timers/promises";

import { launchChromium, openShellPage, startPreview, timerAction } from "../e2e/web/harness.mjs";
import { fixed, median } from "./lib/stats.mjs";

const WINDOWS = 8;
const WINDOW_MS = 2000;
const TICK_MS = 100;

async function mainThreadMs(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  const value = (name) => metrics.find((metric) => metric.name === name)?.value ?? 0;
  return { task: value("TaskDuration") * 1000, script: value("ScriptDuration") * 1000 };
}

// Main-thread milliseconds per 100 ms, one figure per measuring window.
async function costPerTick(cdp) {
  const task = [];
  const script = [];
  for (let window = 0; window < WINDOWS; window += 1) {
    const start = await mainThreadMs(cdp);
    const startedAt = performance.now();
    await sleep(WINDOW_MS);
    const end = await mainThreadMs(cdp);
    const ticks = (performance.now() - startedAt) / TICK_MS;
    task.push((end.task - start.task) / ticks);
    script.push((end.script - start.script) / ticks);
  }
  return { task, script };
}

const report = (label, { task, script }) =>
  console.log(
    `${label.padEnd(9)} main-thread task ms per 100 ms: median ${fixed(median(task), 3)}, ` +
      `max ${fixed(Math.max(...task), 3)}; of which script: median ${fixed(median(script), 3)}`,
  );

const preview = await startPreview();
const browser = await launchChromium();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openShellPage(context, preview.baseUrl);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable", { timeDomain: "timeTicks" });
  await sleep(500);

  const idle = await costPerTick(cdp);
  await timerAction(page, "start", 3600);
  await page.getByTestId("return-banner-clock").waitFor({ timeout: 10_000 });
  await sleep(500);
  const counting = await costPerTick(cdp);

  console.log(
    `useTimer cost, Chromium headless, ${WINDOWS} windows of ${WINDOW_MS} ms (aim: under 2 ms per tick)`,
  );
  report("idle", idle);
  report("counting", counting);
  console.log(
    `counting minus idle: ${fixed(median(counting.task) - median(idle.task), 3)} ms per 100 ms tick`,
  );
  await context.close();
} finally {
  await browser.close();
  await preview.stop();
}
