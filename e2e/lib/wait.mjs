// Waiting with a deadline, shared by the browser and desktop end-to-end harnesses.
import { setTimeout as sleep } from "node:timers/promises";

// Polls `check` until it returns a value other than undefined/false, or throws at the deadline.
export async function waitFor(
  check,
  { timeoutMs = 10_000, intervalMs = 25, what = "condition" } = {},
) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value !== undefined && value !== false) return value;
    if (Date.now() >= deadline)
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(intervalMs);
  }
}
