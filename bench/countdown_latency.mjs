// How late the countdown's seconds turn in the real program under Xvfb: on the live console of
// the main window and on the built-in stage display's own output window, both counting the same
// timer, a MutationObserver notes when the shown clock text changes, against the instant that
// text became true by the timer's endsAt.
// Prints figures; never passes or fails. Needs KORAVENT_BIN.
import os from "node:os";
import { setTimeout as sleep } from "node:timers/promises";

import { createProfile, launch, startDisplay, waitFor } from "../e2e/desktop/harness.mjs";
import { openStageWindow } from "./lib/stageDisplay.mjs";
import { fixed, median, percentile } from "./lib/stats.mjs";

const MEASURE_MS = Number(process.env.COUNTDOWN_MEASURE_MS ?? 30_000);
const AIM_MS = 17;
// Off the whole second on purpose, so the turns fall anywhere between the views' refreshes.
const ENDS_IN_MS = 600_437;

const windows = [
  { name: "console (main window)", selector: '[data-testid="big-countdown"]' },
  { name: "stage display window", selector: '[data-testid="stage-digits"]' },
];

// A running timer as the store takes it from storage (fields left out take their initial values).
const countingTimer = (now) => ({
  sessionId: "dv-bench-turns",
  revision: 1,
  updatedAt: now,
  live: true,
  endsAt: now + ENDS_IN_MS,
});

// Watches the whole page, since a view may draw its digits into a new element; notes each new
// text of the digits with the page's clock.
const OBSERVE_SCRIPT = `
const selector = arguments[0];
const turns = [];
window.__countdownTurns = turns;
let last = document.querySelector(selector)?.textContent ?? null;
new MutationObserver(() => {
  const text = document.querySelector(selector)?.textContent ?? null;
  if (text === null || text === last) return;
  last = text;
  turns.push({ text, at: Date.now() });
}).observe(document.body, { subtree: true, childList: true, characterData: true });
return last;
`;

// The instant from which `text` is the true clock text of a timer ending at `endsAt`: up to zero
// the text floors the seconds left, past zero the seconds over.
function trueFrom(text, endsAt) {
  const negative = text.startsWith("-");
  const seconds = text
    .replace("-", "")
    .split(":")
    .reduce((total, part) => total * 60 + Number(part), 0);
  return negative ? endsAt + seconds * 1000 : endsAt - (seconds + 1) * 1000;
}

const summary = (values) =>
  `median ${fixed(median(values))} ms, p95 ${fixed(percentile(values, 0.95))} ms, ` +
  `max ${fixed(Math.max(...values))} ms`;

const display = await startDisplay();
const profile = createProfile();
let app;
try {
  app = await launch(display, profile);
  const mainHandle = await app.request("GET", "/window");
  const timer = countingTimer(Date.now());
  await app.execute(
    `localStorage.setItem("koravent.timer.v1", arguments[0]); location.assign("/live");`,
    [JSON.stringify(timer)],
  );
  await waitFor(
    () =>
      app.execute(`return document.querySelector(arguments[0]) !== null;`, [windows[0].selector]),
    {
      timeoutMs: 20_000,
      what: "the live console",
    },
  );
  const stageHandle = await openStageWindow(app, mainHandle);
  windows[0].handle = mainHandle;
  windows[1].handle = stageHandle;
  // The opener publishes the timer again 600 and 1500 ms after opening; measure after that.
  await sleep(2000);

  for (const view of windows) {
    await app.request("POST", "/window", { handle: view.handle });
    await waitFor(
      () => app.execute(`return document.querySelector(arguments[0]) !== null;`, [view.selector]),
      { timeoutMs: 20_000, what: view.name },
    );
    await app.execute(OBSERVE_SCRIPT, [view.selector]);
  }
  const loadBefore = os.loadavg();
  const measureFrom = Date.now();
  await sleep(MEASURE_MS);
  const loadAfter = os.loadavg();

  console.log(
    `countdown turns: shown second vs the instant it became true (from endsAt), ` +
      `${MEASURE_MS / 1000} s, Xvfb (aim: <= ${AIM_MS} ms on every window)`,
  );
  console.log(
    `  load average ${loadBefore.map((v) => fixed(v, 2)).join(" ")} -> ` +
      `${loadAfter.map((v) => fixed(v, 2)).join(" ")} (1, 5, 15 min)`,
  );
  for (const view of windows) {
    await app.request("POST", "/window", { handle: view.handle });
    // The same stretch of time on every window.
    const turns = (await app.execute(`return window.__countdownTurns;`)).filter(
      (turn) => turn.at >= measureFrom && turn.at < measureFrom + MEASURE_MS,
    );
    const late = turns.map((turn) => turn.at - trueFrom(turn.text, timer.endsAt));
    const onTime = late.filter((ms) => ms <= AIM_MS).length;
    console.log(
      `  ${view.name.padEnd(22)} ${summary(late)}; ` +
        `${onTime} of ${late.length} turns within ${AIM_MS} ms`,
    );
  }
} finally {
  await app?.close();
  await profile.dispose();
  await display.stop();
}
