// When the programme sync runs: at start, shortly after each change of the programme store or
// removal of a shared programme, when the window comes back online, and once a minute. One
// timer holds the next request (a new one replaces it), and a run requested while another is
// in progress joins that run. Each page mounts its own shell, so the sync is held rather than
// owned: a page that mounts it while another still holds it only asks for a run.
import { isRecord, isText } from "../lib/fieldChecks";
import { PROGRAMME_REMOVED_EVENT } from "./programmeEngine";
import { queueWithDeletion, readDeletionQueue, writeDeletionQueue } from "./programmeSyncQueue";
import { runProgrammeSync, type SyncRunDeps } from "./programmeSyncRun";

export const SYNC_DELAYS = {
  start: 0,
  change: 1_500,
  online: 0,
  period: 60_000,
  removed: 1_500,
} as const;

export interface SyncTimers {
  setTimeout(run: () => void, delayMs: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(run: () => void, delayMs: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface ProgrammeSyncDeps extends SyncRunDeps {
  timers: SyncTimers;
  // Where "online" and the programme-removed event arrive: the window.
  events(): Pick<EventTarget, "addEventListener" | "removeEventListener">;
}

export interface ProgrammeSync {
  // Holds the sync running until the returned function is called.
  start(): () => void;
  // A run now, or the one in progress.
  runNow(): Promise<void>;
}

export function createProgrammeSync(deps: ProgrammeSyncDeps): ProgrammeSync {
  let holders = 0;
  let pending: unknown;
  let periodic: unknown;
  let running: Promise<void> | null = null;
  let stopWatching: (() => void) | null = null;

  function runNow(): Promise<void> {
    running ??= runProgrammeSync(deps)
      .catch(() => {})
      .finally(() => {
        running = null;
      });
    return running;
  }

  function request(delayMs: number) {
    if (holders === 0) return;
    if (pending !== undefined) deps.timers.clearTimeout(pending);
    pending = deps.timers.setTimeout(() => {
      pending = undefined;
      void runNow();
    }, delayMs);
  }

  function onRemoved(event: Event) {
    const removed = (event as CustomEvent<unknown>).detail;
    if (!isRecord(removed) || !isText(removed.id)) return;
    const syncOrganisationId = isText(removed.syncOrganisationId)
      ? removed.syncOrganisationId
      : undefined;
    const queue = queueWithDeletion(
      readDeletionQueue(deps.storage),
      { id: removed.id, syncOrganisationId },
      deps.readSession(),
    );
    if (queue !== null) writeDeletionQueue(deps.storage, queue);
    request(SYNC_DELAYS.removed);
  }

  function watch(): () => void {
    const events = deps.events();
    const onOnline = () => request(SYNC_DELAYS.online);
    events.addEventListener("online", onOnline);
    events.addEventListener(PROGRAMME_REMOVED_EVENT, onRemoved);
    const unsubscribe = deps.store.subscribe(() => request(SYNC_DELAYS.change));
    periodic = deps.timers.setInterval(() => request(0), SYNC_DELAYS.period);
    return () => {
      events.removeEventListener("online", onOnline);
      events.removeEventListener(PROGRAMME_REMOVED_EVENT, onRemoved);
      unsubscribe();
      deps.timers.clearInterval(periodic);
      if (pending !== undefined) deps.timers.clearTimeout(pending);
      pending = undefined;
    };
  }

  function start(): () => void {
    holders += 1;
    if (holders === 1) stopWatching = watch();
    request(SYNC_DELAYS.start);
    let held = true;
    return () => {
      if (!held) return;
      held = false;
      holders -= 1;
      if (holders === 0) {
        stopWatching?.();
        stopWatching = null;
      }
    };
  }

  return { start, runNow };
}
