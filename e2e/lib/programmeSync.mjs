// Waiting for what the programme sync brings, shared by the browser and desktop harnesses.
//
// A window's sync runs at its start, shortly after each change of its programmes, when it comes
// back online and once a minute; a run asked for while one is on its way joins that run. So a
// change made during a run may only travel with a later one, at the latest the once-a-minute
// run: a wait for what the sync carries allows that minute and the run after it, on a slow
// machine.
import { waitFor } from "./wait.mjs";

export const SYNC_PERIOD_MS = 60_000;
export const SYNC_WAIT_MS = SYNC_PERIOD_MS + 30_000;

// Polls `check` until it holds, for as long as the sync may take to bring it. With `askRun`
// (which asks the window that must run for a sync run) a run is asked for after every check
// that fails: one asked for while a run is on its way joins it, so the asking goes on until a
// run that began after the change has carried it, instead of waiting for the minute's run.
export function waitForSync(check, what, { askRun } = {}) {
  const checkOrAsk = askRun
    ? async () => (await check()) || (await askRun(), false)
    : check;
  return waitFor(checkOrAsk, {
    timeoutMs: SYNC_WAIT_MS,
    intervalMs: askRun ? 250 : 100,
    what,
  });
}
