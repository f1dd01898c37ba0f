// Ends the program from its main window: the live work first, then the displays, then the
// native host, so nothing is left timing and no display is left on a stage screen.
import { invoke } from "./host";
import { hasUnsavedChanges } from "./unsavedChanges";
import {
  ensureLiveSessionLoaded,
  getActiveLiveSession,
  liveSessionStore,
} from "../stores/liveSessionStore";
import { closeAllOutputWindows } from "../stores/outputWindows";
import { ensureTimerStarted, startedTimerSnapshot, timerStore } from "../stores/timerStore";

export const QUIT_FAILED_TEXT = "Koravent could not quit. Close the window again to retry.";

export type QuitOutcome = { ok: true } | { ok: false; error: string };

// What a close request of the main window leads to: unsaved edits are asked about first (until
// the operator discards them), then live work; with neither the program quits at once.
export type CloseStep = "ask-discard" | "ask-end-session" | "quit";

function somethingIsLive(): boolean {
  ensureLiveSessionLoaded();
  return startedTimerSnapshot().live || getActiveLiveSession() !== null;
}

export function closeStep(editsDiscarded = false): CloseStep {
  if (!editsDiscarded && hasUnsavedChanges()) return "ask-discard";
  return somethingIsLive() ? "ask-end-session" : "quit";
}

// Gives the failure text when the host would not quit; the live work is ended by then.
export async function quitApplication(): Promise<QuitOutcome> {
  ensureTimerStarted();
  ensureLiveSessionLoaded();
  if (getActiveLiveSession() !== null) liveSessionStore.endProgramme();
  timerStore.shutdown();
  // A display that fails to close must not keep the program open.
  await closeAllOutputWindows().catch(() => {});
  try {
    await invoke("quit_app");
    return { ok: true };
  } catch (reason) {
    console.error("[Koravent] Quit failed:", reason);
    return { ok: false, error: QUIT_FAILED_TEXT };
  }
}
