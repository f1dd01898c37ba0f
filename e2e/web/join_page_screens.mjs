// What the join page's display shows about its link, read the way a room full of people reads a
// projector: the state line in large type, inside the screen, and a clock that is either
// counting or stopped and dimmed. The pages' clocks must be Playwright's (page.clock.install
// before the page loads), so a test can run them on and see the time shown stay put.
import assert from "node:assert/strict";

import { waitFor } from "../lib/wait.mjs";

export const TELEVISION = { viewport: { width: 1280, height: 720 } };
export const PHONE = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
};

// The display's state line (null while it shows none), whether all of it lies inside the
// viewport, its type size, and the clock's text and opacity.
function displayState(page) {
  return page.evaluate(() => {
    const state = document.getElementById("link-state");
    const clock = document.getElementById("clock");
    const box = state.getBoundingClientRect();
    const shown = !state.hidden && box.width > 0 && box.height > 0;
    return {
      text: shown ? state.textContent : null,
      inside:
        shown &&
        box.left >= 0 &&
        box.top >= 0 &&
        box.right <= window.innerWidth &&
        box.bottom <= window.innerHeight,
      fontPx: parseFloat(getComputedStyle(state).fontSize),
      clock: clock.textContent,
      clockOpacity: Number(getComputedStyle(clock).opacity),
    };
  });
}

// Waits until the display says `expected`, running the page's clock on so that its own tries
// come round; then checks that the time shown no longer changes, that it is dimmed, and that the
// state is large and on the screen.
export async function assertNotLive(
  page,
  expected,
  { what = "the display" } = {},
) {
  await waitFor(
    async () => {
      if ((await displayState(page)).text === expected) return true;
      await page.clock.runFor(500);
      return false;
    },
    { timeoutMs: 20_000, what: `"${expected}" on ${what}` },
  );
  const before = await displayState(page);
  await page.clock.runFor(3_000);
  const after = await displayState(page);
  assert.equal(after.text, expected, what);
  assert.equal(
    after.clock,
    before.clock,
    `${what}: the clock stopped where it was`,
  );
  assert.ok(
    after.clockOpacity < 0.5,
    `${what}: the clock is dimmed (${after.clockOpacity})`,
  );
  assert.ok(after.inside, `${what}: the state is inside the screen`);
  assert.ok(
    after.fontPx >= 20,
    `${what}: the state is large (${after.fontPx} px)`,
  );
  return after;
}

// The clock's text before the page's first snapshot.
const NO_TIME = "--:--";

// Waits until the display is live: a snapshot shown (a page that has none yet also shows no
// state line and a clock at full strength), no state line, the clock at full strength and
// counting.
export async function assertLive(page, { what = "the display" } = {}) {
  await waitFor(
    async () => {
      const state = await displayState(page);
      if (
        state.clock !== NO_TIME &&
        state.text === null &&
        state.clockOpacity === 1
      )
        return true;
      await page.clock.runFor(500);
      return false;
    },
    { timeoutMs: 40_000, what: `${what} to be live again` },
  );
  const before = await displayState(page);
  await page.clock.runFor(2_000);
  const after = await displayState(page);
  assert.notEqual(after.clock, before.clock, `${what}: the clock counts`);
}
