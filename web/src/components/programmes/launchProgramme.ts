// Taking a programme live from the builder. A running quick timer is never ended without the
// operator's yes; a pre-event countdown simply gives way to the launch.
import {
  ensureLiveSessionLoaded,
  getActiveLiveSession,
  liveSessionStore,
} from "../../stores/liveSessionStore";
import type { Programme } from "../../stores/programmeStore";
import { startedTimerSnapshot, timerState, timerStore } from "../../stores/timerStore";
import { launchStep } from "../consoles/launchProgramme";

export const QUICK_TIMER_QUESTION = "End Quick Timer and launch programme?";

// Gives whether the console should open.
export function launchProgramme(programme: Programme): boolean {
  // The builder need not have shown the timer: a quick timer left running before a reload
  // must still be asked about.
  const snapshot = startedTimerSnapshot();
  ensureLiveSessionLoaded();
  const state = timerState(snapshot, Date.now());
  const step = launchStep(programme.id, getActiveLiveSession(), {
    state,
    message: snapshot.message,
  });
  if (step === "resume") {
    liveSessionStore.updateSchedule(programme);
    return true;
  }
  if (step === "ask-end-timer") {
    const yes = window.confirm(
      `${QUICK_TIMER_QUESTION}\n\nA Quick Timer is currently running. Launching “${programme.name}” will end that timer and open the operator console. The first item will not start automatically.`,
    );
    if (!yes) return false;
  }
  if (state !== "idle") timerStore.end();
  return liveSessionStore.launch(programme) !== null;
}
