// Ends the program from its main window: the live work first, then the displays, then the
// native host, so nothing is left timing and no display is left on a stage screen.
import { invoke } from "./host";
import {
  ensureLiveSessionLoaded,
  getActiveLiveSession,
  liveSessionStore,
} from "../stores/liveSessionStore";
import { closeAllOutputWindows } from "../stores/outputWindows";
import { ensureTimerStarted, timerStore } from "../stores/timerStore";

export async function quitApplication(): Promise<void> {
  ensureTimerStarted();
  ensureLiveSessionLoaded();
  if (getActiveLiveSession() !== null) liveSessionStore.endProgramme();
  timerStore.shutdown();
  // A display that fails to close must not keep the program open.
  await closeAllOutputWindows().catch(() => {});
  await invoke("quit_app");
}
