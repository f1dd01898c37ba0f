// Tells a new start of the desktop program from a reload of its main window, and ends the live
// work a previous run left behind: that run can no longer be timing anything.
import { invoke } from "./host";
import { readLocal, writeLocal } from "./storage";
import {
  ensureLiveSessionLoaded,
  getActiveLiveSession,
  liveSessionStore,
} from "../stores/liveSessionStore";
import { clearTransientOutputState } from "../stores/outputsStore";
import { ensureTimerStarted, getTimerSnapshot, timerStore } from "../stores/timerStore";

export const APP_RUN_KEY = "koravent.desktop.app-run.v1";

// Rejects with the host's refusal text when the run id cannot be read.
export async function checkAppRun(): Promise<void> {
  const runId = await invoke<string>("app_run_id");
  // The first run of an installation has nothing stored and counts as new.
  if (readLocal(APP_RUN_KEY) === runId) return;
  writeLocal(APP_RUN_KEY, runId);
  ensureTimerStarted();
  ensureLiveSessionLoaded();
  clearTransientOutputState();
  if (getActiveLiveSession() !== null) {
    liveSessionStore.endRecoveredProgramme();
  } else if (getTimerSnapshot().live) {
    timerStore.end();
  }
}
