// Waiting with a deadline, shared by the browser and desktop end-to-end harnesses.
import { setTimeout as sleep } from "node:timers/promises";

const STALLED = Symbol("stalled");

// The check's answer, or STALLED once `ms` have passed without one. A page's evaluate can stall
// for good while the page navigates; its late answer or failure is dropped.
async function within(check, ms) {
  const pending = Promise.resolve().then(check);
  const timer = new AbortController();
  const stalled = sleep(ms, STALLED, { signal: timer.signal }).catch(() => STALLED);
  try {
    return await Promise.race([pending, stalled]);
  } finally {
    timer.abort();
    pending.catch(() => {});
  }
}

// Polls `check` until it returns a value other than undefined/false, or throws at the deadline,
// also when a check has not answered by then.
export async function waitFor(
  check,
  { timeoutMs = 10_000, intervalMs = 25, what = "condition" } = {},
) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await within(check, Math.max(deadline - Date.now(), intervalMs));
    if (value !== undefined && value !== false && value !== STALLED) return value;
    if (Date.now() >= deadline)
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(intervalMs);
  }
}
