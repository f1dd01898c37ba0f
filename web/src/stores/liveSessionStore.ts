// The live session of this window: the engine wired to the main timer, the programme store, the
// report recorder, ProPresenter and the activity log, and the hooks consoles read it with.
import { triggerProPresenterMacro } from "../lib/propresenter";
import { canRunProgramme } from "../lib/workspaceRights";
import { logActivity } from "./activityLog";
import { createLiveSessionEngine } from "./liveSessionEngine";
import type { LiveSession } from "./liveSessionModel";
import { ensureProgrammesLoaded, programmeStore } from "./programmeStore";
import { recordCompletedSession } from "./serviceReports";
import { ensureSettingsStarted, getSettings } from "./settingsStore";
import { startingFirst } from "./storeCore";
import { ensureTimerStarted, startedTimerSnapshot, timerStore } from "./timerStore";
import { useStartedStore } from "./useStartedStore";

export { LIVE_SESSION_STORAGE_KEY, type LiveSessionActions } from "./liveSessionEngine";
export {
  currentItem,
  currentItemIndex,
  itemStatuses,
  nextUpcomingItem,
  PRE_EVENT_MESSAGE,
  scheduledStartOf,
  sessionItemCounts,
  type ItemStatus,
  type LiveSession,
  type LiveSessionItem,
  type LiveSessionStatus,
  type SessionItemCounts,
} from "./liveSessionModel";

const engine = createLiveSessionEngine({
  now: () => Date.now(),
  random: () => Math.random(),
  // The engine can run before any page has shown the timer (a reload onto a page without
  // it): it must resume, reset and end the stored countdown, not the initial 20 minutes.
  timer: {
    actions: startingFirst(timerStore, ensureTimerStarted),
    getSnapshot: startedTimerSnapshot,
  },
  log: (category, action, detail) => logActivity(category, action, detail),
  triggerMacro: triggerProPresenterMacro,
  macroIds: () => {
    // A window that never opened a settings page must still fire the operator's macros.
    ensureSettingsStarted();
    const settings = getSettings();
    return { launch: settings.proPresenterLaunchMacroId, end: settings.proPresenterEndMacroId };
  },
  record: recordCompletedSession,
  programmes: { ensureLoaded: ensureProgrammesLoaded, setStatus: programmeStore.setStatus },
  mayRun: canRunProgramme,
});

export const liveSessionStore = engine.actions;
export const ensureLiveSessionLoaded = (): void => engine.ensureLoaded();
export const getLiveSession = (): LiveSession | null => engine.getSession();
export const getActiveLiveSession = (): LiveSession | null => engine.getActiveSession();
export const subscribeLiveSession = (listener: () => void): (() => void) =>
  engine.subscribe(listener);

// The stored session, live or completed.
export function useLiveSession(): LiveSession | null {
  return useStartedStore(subscribeLiveSession, getLiveSession, ensureLiveSessionLoaded);
}

// The session only while it is live.
export function useActiveLiveSession(): LiveSession | null {
  const session = useLiveSession();
  return session?.status === "live" ? session : null;
}
