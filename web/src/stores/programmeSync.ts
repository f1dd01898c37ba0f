// This window's programme sync: the engine wired to the account client, the programme store,
// local storage and the window's timers and events. The app shell holds it while signed in.
import { accountConfig } from "../lib/accountConfig";
import { isGuestSession } from "../lib/guestSession";
import { newRecordId } from "../lib/recordId";
import { readLocal, writeLocal } from "../lib/storage";
import { getValidSession, isAuthConfigured } from "./accountClient";
import { createAccountService } from "./accountService";
import { readAccountSession } from "./accountSession";
import {
  ensureProgrammesLoaded,
  getProgrammes,
  replaceProgrammes,
  subscribeProgrammes,
} from "./programmeStore";
import { createProgrammeSync } from "./programmeSyncEngine";

const engine = createProgrammeSync({
  service: createAccountService({
    fetch: (input, init) => window.fetch(input, init),
    config: accountConfig,
  }),
  getValidSession,
  readSession: readAccountSession,
  isConfigured: isAuthConfigured,
  isGuest: isGuestSession,
  isOnline: () => typeof window !== "undefined" && window.navigator.onLine !== false,
  now: () => Date.now(),
  newItemId: () => newRecordId("itm", Date.now(), Math.random),
  storage: { read: readLocal, write: writeLocal },
  store: {
    ensureLoaded: ensureProgrammesLoaded,
    getProgrammes,
    replaceProgrammes,
    subscribe: subscribeProgrammes,
  },
  timers: {
    setTimeout: (run, delayMs) => window.setTimeout(run, delayMs),
    clearTimeout: (handle) => window.clearTimeout(handle as number),
    setInterval: (run, delayMs) => window.setInterval(run, delayMs),
    clearInterval: (handle) => window.clearInterval(handle as number),
  },
  events: () => window,
});

// Runs the sync in this window until the returned function is called.
export const startProgrammeSync = (): (() => void) => engine.start();
