// One check of the schedule watcher with its effects on the stores, and the window's watcher
// memory and notice. Both are kept here, at module level, for the life of the page: every page
// mounts its own shell, and moving between pages must neither forget what was tried nor drop
// the notice on screen.
import { logActivity } from "../../stores/activityLog";
import {
  ensureLiveSessionLoaded,
  getActiveLiveSession,
  liveSessionStore,
} from "../../stores/liveSessionStore";
import type { Programme } from "../../stores/programmeModel";
import { ensureTimerStarted, getTimerSnapshot } from "../../stores/timerStore";
import { nextScheduleStep, type ScheduleMemory } from "./scheduleWatch";

export interface ScheduleNotice {
  programmeId: string;
  title: "Programme started" | "Programme stopped" | "Auto Start blocked";
  message: string;
}

const memory: ScheduleMemory = { tried: new Set(), stopped: new Set() };

let notice: ScheduleNotice | null = null;
const noticeListeners = new Set<() => void>();

function showNotice(next: ScheduleNotice | null) {
  notice = next;
  noticeListeners.forEach((listener) => listener());
}

export const getScheduleNotice = (): ScheduleNotice | null => notice;
export const dismissScheduleNotice = (): void => showNotice(null);
export function subscribeScheduleNotice(listener: () => void): () => void {
  noticeListeners.add(listener);
  return () => noticeListeners.delete(listener);
}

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
  ensureTimerStarted();
  if (getTimerSnapshot().live) {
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
export function runScheduleCheck(programmes: readonly Programme[], now: number): void {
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
