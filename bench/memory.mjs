// Memory of the real program under Xvfb: summed Pss of koravent and its WebKit helpers with the
// main window open, then with the main window and one fullscreen stage display, and where it
// lies by kind of mapping. Prints figures; never passes or fails. Needs KORAVENT_BIN.
import { setTimeout as sleep } from "node:timers/promises";

import { createProfile, launch, startDisplay, waitForShell } from "../e2e/desktop/harness.mjs";
import { KINDS, programMemory } from "./lib/processMemory.mjs";
import { openStageDisplay } from "./lib/stageDisplay.mjs";
import { fixed, median } from "./lib/stats.mjs";

const RUNS = 3;
const AIM_MB = 150;
// Memory is read once the pages have had a moment to settle after drawing.
const SETTLE_MS = 3000;

async function measureOnce(display, profile) {
  const app = await launch(display, profile);
  try {
    await waitForShell(app);
    await sleep(SETTLE_MS);
    const main = programMemory(app.pid);
    await openStageDisplay(app);
    await sleep(SETTLE_MS);
    return { main, withStage: programMemory(app.pid) };
  } finally {
    await app.close();
  }
}

function report(label, samples) {
  const pss = median(samples.map((s) => s.pssMb));
  console.log(`  ${label}`);
  console.log(
    `    summed Pss      ${fixed(pss).padStart(6)} MB   (aim: <= ${AIM_MB} MB; ` +
      `each run: ${samples.map((s) => fixed(s.pssMb, 0)).join(", ")})`,
  );
  console.log(
    `    footprint       ${fixed(median(samples.map((s) => s.footprintMb))).padStart(6)} MB   ` +
      `(every page once, as if nothing else ran; each run: ` +
      `${samples.map((s) => fixed(s.footprintMb, 0)).join(", ")})   ` +
      `summed VmRSS ${fixed(median(samples.map((s) => s.rssMb)))} MB`,
  );
  const kinds = KINDS.map(
    (kind) => `${kind} ${fixed(median(samples.map((s) => s.kindsMb[kind])))}`,
  );
  console.log(`    Pss by kind (MB): ${kinds.join(", ")}`);
  for (const p of samples.at(-1).processes) {
    const own = KINDS.filter((kind) => p.kinds[kind] >= 1024)
      .map((kind) => `${kind} ${fixed(p.kinds[kind] / 1024)}`)
      .join(", ");
    console.log(`      ${p.name.padEnd(16)} Pss ${fixed(p.pssKb / 1024).padStart(6)} MB  (${own})`);
  }
}

const display = await startDisplay();
const profile = createProfile();
try {
  // The first start creates the webview's storage; the figures are for a returning user.
  const first = await launch(display, profile);
  await first.close();
  const runs = [];
  for (let i = 0; i < RUNS; i += 1) runs.push(await measureOnce(display, profile));

  console.log(`memory (median of ${RUNS} starts, Xvfb 1920 × 1080, after ${SETTLE_MS} ms)`);
  report(
    "main window open",
    runs.map((r) => r.main),
  );
  report(
    "main window + fullscreen stage display (counting, ticker, clock)",
    runs.map((r) => r.withStage),
  );
} finally {
  await profile.dispose();
  await display.stop();
}
