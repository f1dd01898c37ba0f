// The schedule watcher of this window: its checks on the clock, their effects on the stores, and
// its memory and notice. All are kept here, at module level, for the life of the page: moving
// between pages must neither forget what was tried nor drop the notice on screen.
import { useSyncExternalStore } from "react";
import { logActivity } from "./activityLog";
import {
  ensureLiveSessionLoaded,
  getActiveLiveSession,
  liveSessionStore,
} from "./liveSessionStore";
import type { Programme } from "./programmeModel";
import { ensureProgrammesLoaded, getVisibleProgrammes } from "./programmeStore";
import { nextScheduleStep, type ScheduleMemory } from "./scheduleRules";
import { createListeners } from "./storeCore";
import { startedTimerSnapshot } from "./timerStore";

const CHECK_INTERVAL_MS = 1000;

export interface ScheduleNotice {
  programmeId: string;
  title: "Programme started" | "Programme stopped" | "Auto Start blocked";
  message: string;
}

const memory: ScheduleMemory = { tried: new Set(), stopped: new Set() };

let notice: ScheduleNotice | null = null;
const noticeListeners = createListeners();

function showNotice(next: ScheduleNotice | null) {
  notice = next;
  noticeListeners.notify();
}

export const getScheduleNotice = (): ScheduleNotice | null => notice;
export const dismissScheduleNotice = (): void => showNotice(null);
export const subscribeScheduleNotice = noticeListeners.subscribe;
export const useScheduleNotice = (): ScheduleNotice | null =>
  useSyncExternalStore(subscribeScheduleNotice, getScheduleNotice, getScheduleNotice);

function stopAtPlannedFinish(programme: Programme, sessionId: string) {
  memory.stopped.add(sessionId);
  liveSessionStore.endProgramme();
  const text = `${programme.name} reached its planned finish.`;
  logActivity("programme", "Programme stopped automatically", text);
  showNotice({
    programmeId: programme.id,
    title: "Programme stopped",
    message: text,
  });
}

function startOnSchedule(programme: Programme) {
  // Tried once per page life, whatever happens next.
  memory.tried.add(programme.id);
  if (startedTimerSnapshot().live) {
    showNotice({
      programmeId: programme.id,
      title: "Auto Start blocked",
      message: `${programme.name} could not start because another timer is live.`,
    });
    logActivity(
      "programme",
      "Automatic start blocked",
      `${programme.name} was not started because another timer was live.`,
    );
    return;
  }
  // A refused start (no items, no right to run) shows nothing.
  if (liveSessionStore.start(programme) === null) return;
  showNotice({
    programmeId: programme.id,
    title: "Programme started",
    message: `${programme.name} started automatically.`,
  });
}

// The session is read from the store itself: a start made by the previous check is already
// there even before the page has rendered it.
function runScheduleCheck(programmes: readonly Programme[], now: number): void {
  ensureLiveSessionLoaded();
  const step = nextScheduleStep({
    now,
    programmes,
    session: getActiveLiveSession(),
    memory,
  });
  switch (step.kind) {
    case "none":
      return;
    case "stop":
      stopAtPlannedFinish(step.programme, step.sessionId);
      return;
    case "start":
      startOnSchedule(step.programme);
      return;
    default:
      step satisfies never;
  }
}

// Runs the watcher until the returned function is called: a first check at once, on the
// programme list as stored (not on a list a page has yet to load), then one every second and
// one whenever the page becomes visible again. Each check reads the stores afresh, so changes
// of the programmes or the live session need no renewal.
export function watchSchedule(now: () => number = Date.now): () => void {
  ensureProgrammesLoaded();
  const check = () => runScheduleCheck(getVisibleProgrammes(), now());
  check();
  const interval = window.setInterval(check, CHECK_INTERVAL_MS);
  const onVisibility = () => {
    if (document.visibilityState === "visible") check();
  };
  document.addEventListener("visibilitychange", onVisibility);
  return () => {
    window.clearInterval(interval);
    document.removeEventListener("visibilitychange", onVisibility);
  };
}
