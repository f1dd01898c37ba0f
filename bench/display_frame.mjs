// Frame cost of the stage display "/display" at 1920 × 1080 in a plain browser, while the main
// timer counts with a ticker message and the clock box on: main-thread task time, style and
// layout work per drawn frame, counted through Chromium's performance metrics and a frame
// counter in the page. Prints figures; never passes or fails.
import { setTimeout as sleep } from "node:timers/promises";

import { launchChromium, startPreview } from "../e2e/web/harness.mjs";
import { countingTimer, storedStageOutputs } from "./lib/stageDisplay.mjs";
import { aimNote, fixed, median } from "./lib/stats.mjs";

const WINDOWS = 8;
const WINDOW_MS = 2000;

async function metrics(cdp, page) {
  const { metrics: list } = await cdp.send("Performance.getMetrics");
  const value = (name) => list.find((metric) => metric.name === name)?.value ?? 0;
  return {
    task: value("TaskDuration") * 1000,
    style: value("RecalcStyleDuration") * 1000,
    layout: value("LayoutDuration") * 1000,
    layouts: value("LayoutCount"),
    frames: await page.evaluate(() => window.__frames),
  };
}

const preview = await startPreview();
const browser = await launchChromium();
try {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  await context.addInitScript(
    (entries) => {
      for (const [key, text] of entries) localStorage.setItem(key, text);
      window.__frames = 0;
      const count = () => {
        window.__frames += 1;
        requestAnimationFrame(count);
      };
      requestAnimationFrame(count);
    },
    [...storedStageOutputs(), ["koravent.timer.v1", JSON.stringify(countingTimer())]],
  );
  const page = await context.newPage();
  // A display takes the "#dv=" fragment only from a window its own origin opened, so the
  // counting timer comes from storage here.
  await page.goto(`${preview.baseUrl}/display?output=stage-display`);
  await page.getByTestId("stage-ticker").waitFor({ timeout: 10_000 });
  await page.getByTestId("stage-clock").waitFor({ timeout: 10_000 });
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  await sleep(1000);

  const perFrame = { task: [], style: [], layout: [], layouts: [], fps: [] };
  for (let window = 0; window < WINDOWS; window += 1) {
    const start = await metrics(cdp, page);
    const startedAt = performance.now();
    await sleep(WINDOW_MS);
    const end = await metrics(cdp, page);
    const frames = Math.max(1, end.frames - start.frames);
    perFrame.task.push((end.task - start.task) / frames);
    perFrame.style.push((end.style - start.style) / frames);
    perFrame.layout.push((end.layout - start.layout) / frames);
    perFrame.layouts.push((end.layouts - start.layouts) / frames);
    perFrame.fps.push((frames * 1000) / (performance.now() - startedAt));
  }
  const line = (label, values, aim, digits = 3) =>
    console.log(
      `${label.padEnd(28)} median ${fixed(median(values), digits)}, max ${fixed(Math.max(...values), digits)}   ${aimNote(aim)}`,
    );
  console.log(
    `"/display" counting, ticker and clock on, 1920 × 1080, ${WINDOWS} windows of ${WINDOW_MS} ms`,
  );
  line("main-thread task ms/frame", perFrame.task, "under 4 ms of main-thread work per frame");
  line("style recalculation ms/frame", perFrame.style);
  line("layout ms/frame", perFrame.layout);
  line("layouts per frame", perFrame.layouts, "no layout thrash");
  line("frames per second", perFrame.fps, undefined, 1);
} finally {
  await browser.close();
  await preview.stop();
}
