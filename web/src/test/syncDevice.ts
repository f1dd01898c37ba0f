// Test support: one computer of a workspace for the programme sync, with its own storage,
// clock, online state, session and programme store, so two of them can share one test.
import { canEditSyncedProgrammes } from "../lib/workspaceRoles";
import { newRecordId } from "../lib/recordId";
import type { AccountSession } from "../stores/accountSession";
import type { AccountService } from "../stores/accountService";
import { createProgrammeStore, PROGRAMME_REMOVED_EVENT } from "../stores/programmeEngine";
import { createProgrammeSync, type SyncTimers } from "../stores/programmeSyncEngine";
import { readDeletionQueue } from "../stores/programmeSyncQueue";

// Timers that never fire: the test runs the sync itself.
export const handTimers: SyncTimers = {
  setTimeout: () => 0,
  clearTimeout: () => {},
  setInterval: () => 0,
  clearInterval: () => {},
};

// The page's timers, for tests on fake timers.
export const pageTimers: SyncTimers = {
  setTimeout: (run, delayMs) => setTimeout(run, delayMs),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (run, delayMs) => setInterval(run, delayMs),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
};

export function memoryStorage() {
  const values = new Map<string, string>();
  return {
    values,
    read: (key: string) => values.get(key) ?? null,
    write: (key: string, value: string) => {
      values.set(key, value);
      return true;
    },
  };
}

export interface DeviceOptions {
  service: AccountService;
  session: AccountSession | null;
  timers?: SyncTimers;
  // Added to the real clock (a computer whose clock is behind has a negative offset).
  clockOffsetMs?: number;
  getValidSession?: () => Promise<AccountSession | null>;
}

export function syncDevice(options: DeviceOptions) {
  const storage = memoryStorage();
  const events = new EventTarget();
  const device = {
    session: options.session as AccountSession | null,
    online: true,
    guest: false,
    clockOffsetMs: options.clockOffsetMs ?? 0,
    now: () => Date.now() + device.clockOffsetMs,
    storage,
    events,
    deletions: () => readDeletionQueue(storage),
  };
  const store = createProgrammeStore({
    now: device.now,
    random: Math.random,
    // What the workspace rules allow for this computer's own session.
    canEdit: (programme) =>
      programme.syncOrganisationId === undefined ||
      (device.session?.organisationId === programme.syncOrganisationId &&
        canEditSyncedProgrammes(device.session?.role)),
    storage,
  });
  store.ensureLoaded();
  const sync = createProgrammeSync({
    service: options.service,
    getValidSession: options.getValidSession ?? (async () => device.session),
    readSession: () => device.session,
    isConfigured: () => true,
    isGuest: () => device.guest,
    isOnline: () => device.online,
    now: device.now,
    newItemId: () => newRecordId("itm", device.now(), Math.random),
    storage,
    store: {
      ensureLoaded: store.ensureLoaded,
      getProgrammes: store.getProgrammes,
      replaceProgrammes: store.replaceProgrammes,
      subscribe: store.subscribe,
    },
    timers: options.timers ?? handTimers,
    events: () => events,
  });

  // The store tells the page's window of a removal; this computer's sync hears it.
  function remove(id: string) {
    const forward = (event: Event) =>
      events.dispatchEvent(
        new CustomEvent(PROGRAMME_REMOVED_EVENT, { detail: (event as CustomEvent).detail }),
      );
    window.addEventListener(PROGRAMME_REMOVED_EVENT, forward);
    try {
      store.actions.remove(id);
    } finally {
      window.removeEventListener(PROGRAMME_REMOVED_EVENT, forward);
    }
  }

  return Object.assign(device, {
    store,
    actions: store.actions,
    sync,
    remove,
    names: () => store.getProgrammes().map((programme) => programme.name),
  });
}

export type SyncDevice = ReturnType<typeof syncDevice>;
