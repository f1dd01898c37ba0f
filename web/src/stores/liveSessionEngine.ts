// The live session engine: runs one programme item by item on the main timer. It is the only
// writer of the session; every change is stored whole and reaches other windows through the
// storage event of the key (the last write wins).
import type { RecoveryChange } from "../lib/eventPace";
import { readLocal, writeLocal } from "../lib/storage";
import type { ActivityCategory } from "./activityLog";
import {
  currentItem,
  currentItemIndex,
  parseStoredSession,
  PRE_EVENT_MESSAGE,
  scheduledStartOf,
  type LiveSession,
  type LiveSessionItem,
} from "./liveSessionModel";
import {
  closeCurrentItem,
  finishSession,
  markItemStarted,
  newLiveSession,
  restartItem,
  setAllocation,
  skipUpcomingBetween,
  withRecovery,
  withUpcomingOrder,
} from "./liveSessionSteps";
import type { Programme, ProgrammeStatus } from "./programmeModel";
import type { TimerActions } from "./timerEngine";
import type { TimerSnapshot } from "./timerSnapshot";
import { createListeners, onceInWindow } from "./storeCore";

export const LIVE_SESSION_STORAGE_KEY = "koravent.livesession.v1";

// A timer started for an item starts in the same moment as the item; a little slack covers the
// two clock readings of one step.
const SAME_START_SLACK_MS = 1000;

export interface LiveSessionDeps {
  now(): number;
  random(): number;
  timer: { actions: TimerActions; getSnapshot(): TimerSnapshot };
  log(category: ActivityCategory, action: string, detail: string): void;
  triggerMacro(macroId: string): void;
  macroIds(): { launch: string; end: string };
  record(session: LiveSession): void;
  programmes: { ensureLoaded(): void; setStatus(id: string, status: ProgrammeStatus): void };
  mayRun(programme: Programme): boolean;
}

export interface LiveSessionActions {
  launch(programme: Programme): LiveSession | null;
  start(programme: Programme): LiveSession | null;
  updateSchedule(programme: Programme): boolean;
  startFirstItem(): boolean;
  nextItem(): void;
  previousItem(): void;
  goToItem(itemId: string): void;
  adjust(seconds: number): void;
  applyRecovery(changes: readonly RecoveryChange[]): boolean;
  reorderUpcoming(orderedIds: readonly string[]): boolean;
  resetItem(): void;
  resumeSession(): void;
  endProgramme(): void;
  endRecoveredProgramme(): void;
}

export interface LiveSessionEngine {
  ensureLoaded(): void;
  getSession(): LiveSession | null;
  getActiveSession(): LiveSession | null;
  subscribe(listener: () => void): () => void;
  actions: LiveSessionActions;
}

export function createLiveSessionEngine(deps: LiveSessionDeps): LiveSessionEngine {
  let session: LiveSession | null = null;
  const { subscribe, notify } = createListeners();
  const timer = deps.timer.actions;

  const log = (action: string, detail: string) => deps.log("programme", action, detail);

  const ensureLoaded = onceInWindow(() => {
    session = parseStoredSession(readLocal(LIVE_SESSION_STORAGE_KEY));
    if (session?.status === "completed") deps.record(session);
    window.addEventListener("storage", (event) => {
      if (event.key !== LIVE_SESSION_STORAGE_KEY && event.key !== null) return;
      session = parseStoredSession(event.newValue);
      notify();
    });
    notify();
  });

  function store(next: LiveSession, now: number): LiveSession {
    session = { ...next, updatedAt: now };
    writeLocal(LIVE_SESSION_STORAGE_KEY, JSON.stringify(session));
    notify();
    return session;
  }

  // The session while it runs; operations on no live session change nothing.
  function live(): LiveSession | null {
    ensureLoaded();
    return session?.status === "live" ? session : null;
  }

  function startItem(from: LiveSession, item: LiveSessionItem, at: number): LiveSession {
    timer.start(item.adjustedDuration);
    if (item.proPresenterMacroId) deps.triggerMacro(item.proPresenterMacroId);
    return markItemStarted(from, item.id, at);
  }

  // Starting any item while none has started yet begins the programme itself: its actual start
  // moves to now and the pre-event message leaves the stage.
  function beginIfReady(from: LiveSession, now: number): LiveSession {
    if (from.currentItemId !== null) return from;
    timer.clearMessage();
    return { ...from, actualStart: now };
  }

  function created(programme: Programme, now: number): LiveSession | null {
    if (!deps.mayRun(programme)) return null;
    ensureLoaded();
    if (programme.items.length === 0) return null;
    return newLiveSession(programme, now, deps.random);
  }

  function timerHoldsItem(item: LiveSessionItem): boolean {
    const snapshot = deps.timer.getSnapshot();
    return (
      snapshot.live &&
      snapshot.startedAt !== null &&
      item.actualStart !== null &&
      snapshot.startedAt >= item.actualStart - SAME_START_SLACK_MS
    );
  }

  function reaimPreEventCountdown(scheduledStart: number | null, now: number) {
    const snapshot = deps.timer.getSnapshot();
    if (!snapshot.live || snapshot.message !== PRE_EVENT_MESSAGE) return;
    const seconds = scheduledStart === null ? 0 : Math.ceil((scheduledStart - now) / 1000);
    if (seconds <= 0) {
      timer.end();
      return;
    }
    const wasRunning = snapshot.endsAt !== null;
    timer.start(seconds);
    timer.setMessage(PRE_EVENT_MESSAGE);
    if (!wasRunning) timer.pause();
  }

  // Ends the live session at a given time. Gives whether it ran.
  function endAt(at: number, now: number): boolean {
    const running = live();
    if (running === null) return false;
    const finished = finishSession(running, at);
    timer.reset();
    timer.clearMessage();
    const stored = store(finished, now);
    deps.record(stored);
    deps.programmes.ensureLoaded();
    deps.programmes.setStatus(stored.programmeId, "completed");
    deps.triggerMacro(deps.macroIds().end);
    return true;
  }

  const actions: LiveSessionActions = {
    launch(programme) {
      const now = deps.now();
      const fresh = created(programme, now);
      if (fresh === null) return null;
      timer.reset();
      timer.clearMessage();
      const stored = store(fresh, now);
      log(
        "Programme launched",
        `${stored.programmeName} opened in the operator console and is ready to start.`,
      );
      deps.triggerMacro(deps.macroIds().launch);
      return stored;
    },

    start(programme) {
      const now = deps.now();
      const fresh = created(programme, now);
      if (fresh === null) return null;
      deps.triggerMacro(deps.macroIds().launch);
      const first = fresh.items[0]!;
      const stored = store(startItem(fresh, first, now), now);
      log(
        "Programme started",
        `${stored.programmeName} started with ${stored.items.length} items. Current item: ${first.title}.`,
      );
      return stored;
    },

    updateSchedule(programme) {
      const running = live();
      if (running === null || running.programmeId !== programme.id) return false;
      if (running.currentItemId !== null) return false;
      const now = deps.now();
      // Before the first item the session's start is still its launch, which a dateless
      // programme's day is taken from.
      const scheduledStart = scheduledStartOf(programme, running.actualStart);
      store({ ...running, programmeName: programme.name, scheduledStart }, now);
      reaimPreEventCountdown(scheduledStart, now);
      return true;
    },

    startFirstItem() {
      const running = live();
      if (running === null || running.currentItemId !== null) return false;
      const first = running.items.find((item) => item.status === "upcoming");
      if (first === undefined) return false;
      const now = deps.now();
      const stored = store(startItem(beginIfReady(running, now), first, now), now);
      log("Programme started", `${stored.programmeName} started. Current item: ${first.title}.`);
      return true;
    },

    nextItem() {
      const running = live();
      if (running === null) return;
      const now = deps.now();
      const index = currentItemIndex(running);
      const closed = closeCurrentItem(running, now);
      const next = closed.items.find((item, at) => at > index && item.status === "upcoming");
      if (next === undefined) {
        if (closed !== running) store(closed, now);
        return;
      }
      store(startItem(beginIfReady(closed, now), next, now), now);
      log("Moved to next item", `Current item: ${next.title}.`);
    },

    previousItem() {
      const running = live();
      if (running === null) return;
      const index = currentItemIndex(running);
      if (index >= 1) actions.goToItem(running.items[index - 1]!.id);
    },

    goToItem(itemId) {
      const running = live();
      if (running === null || itemId === running.currentItemId) return;
      const targetIndex = running.items.findIndex((item) => item.id === itemId);
      if (targetIndex < 0) return;
      const now = deps.now();
      const index = currentItemIndex(running);
      let next = closeCurrentItem(running, now);
      if (targetIndex > index) next = skipUpcomingBetween(next, index, targetIndex);
      const target = next.items[targetIndex]!;
      store(startItem(beginIfReady(next, now), target, now), now);
      log("Programme item selected", `Current item: ${target.title}.`);
    },

    adjust(seconds) {
      timer.adjust(seconds);
      if (!Number.isFinite(seconds)) return;
      const running = live();
      const item = running === null ? undefined : currentItem(running);
      if (running === null || item === undefined) return;
      const allocation = Math.max(0, item.adjustedDuration + seconds);
      store(setAllocation(running, item.id, allocation), deps.now());
    },

    applyRecovery(changes) {
      const running = live();
      if (running === null || changes.length === 0) return false;
      const recovered = withRecovery(running, changes);
      if (recovered === null) return false;
      store(recovered, deps.now());
      const seconds = changes.reduce(
        (total, change) => total + Math.max(0, change.fromSeconds - change.toSeconds),
        0,
      );
      const minutes = Math.round(seconds / 60);
      log(
        "Event Pace plan approved",
        changes.length === 1
          ? `1 upcoming item was adjusted to recover ${minutes} minutes.`
          : `${changes.length} upcoming items were adjusted to recover ${minutes} minutes.`,
      );
      return true;
    },

    reorderUpcoming(orderedIds) {
      const running = live();
      if (running === null) return false;
      const reordered = withUpcomingOrder(running, orderedIds);
      if (reordered === null) return false;
      store(reordered, deps.now());
      log("Upcoming programme reordered", `${orderedIds.length} upcoming items reordered.`);
      return true;
    },

    resetItem() {
      const running = live();
      const item = running === null ? undefined : currentItem(running);
      if (running === null || item === undefined) return;
      const now = deps.now();
      timer.start(item.plannedDuration);
      store(restartItem(running, item.id, now), now);
    },

    resumeSession() {
      const running = live();
      const item = running === null ? undefined : currentItem(running);
      if (item === undefined || timerHoldsItem(item)) return;
      timer.start(item.adjustedDuration > 0 ? item.adjustedDuration : item.plannedDuration);
    },

    endProgramme() {
      const running = live();
      if (running === null) return;
      const now = deps.now();
      if (endAt(now, now)) log("Programme ended", `${running.programmeName} was completed.`);
    },

    endRecoveredProgramme() {
      const running = live();
      if (running === null) return;
      const start = currentItem(running)?.actualStart ?? running.actualStart;
      endAt(Math.max(start, running.updatedAt), deps.now());
    },
  };

  return {
    ensureLoaded,
    getSession: () => session,
    getActiveSession: () => (session?.status === "live" ? session : null),
    subscribe,
    actions,
  };
}
