// The account gate of one window: whether it runs for the signed-in account or as a guest, how
// it decides that at start and how it follows the stored session afterwards.
import type { AccountSession } from "../stores/accountSession";
import { createListeners } from "../stores/storeCore";

export type AccountMode = "guest" | "authenticated";

export interface AccountGateDeps {
  isConfigured: () => boolean;
  // Only the main window asks the service; the others follow the stored session.
  isMainWindow: boolean;
  getValidSession: () => Promise<AccountSession | null>;
  readSession: () => AccountSession | null;
  // Told of every write and removal of the stored session, in this window or another.
  subscribeSession: (listener: () => void) => () => void;
  // The window event "koravent:account-changed".
  onAccountChanged: (listener: () => void) => () => void;
  isGuest: () => boolean;
  setGuest: (guest: boolean) => void;
  clearSession: () => void;
  // Tells the service that a signed-out session has ended; nothing waits for it.
  endServiceSession: (session: AccountSession) => void;
  endRoomConnections: () => void;
}

export interface AccountGate {
  getMode: () => AccountMode;
  subscribe: (listener: () => void) => () => void;
  // Decides the first mode and follows the stored session until the returned stop.
  start: () => () => void;
  switchToGuest: () => void;
  signOut: () => void;
  // The start of a sign-in or sign-up: a failed attempt leaves the window a guest.
  beginAttempt: () => void;
  // A sign-in or sign-up that gave a session.
  finishSignIn: () => void;
}

export function createAccountGate(deps: AccountGateDeps): AccountGate {
  const listeners = createListeners();
  let mode: AccountMode = "guest";
  // Raised by every choice made in this window and by stopping, so a start result that
  // arrives after one of them is dropped.
  let generation = 0;

  const setMode = (next: AccountMode) => {
    if (next === mode) return;
    mode = next;
    listeners.notify();
  };

  const becomeGuest = () => {
    generation += 1;
    deps.endRoomConnections();
    deps.setGuest(true);
    setMode("guest");
  };

  // Outside the main window the mode mirrors the stored session and this window's flag.
  const followStoredSession = () => {
    const signedIn = deps.isConfigured() && deps.readSession() !== null && !deps.isGuest();
    setMode(signedIn ? "authenticated" : "guest");
  };

  const decideAtStart = (started: number) => {
    if (!deps.isConfigured() || deps.isGuest()) return;
    const stillWanted = () => generation === started && !deps.isGuest();
    deps.getValidSession().then(
      (session) => {
        if (stillWanted()) setMode(session === null ? "guest" : "authenticated");
      },
      () => {
        // Network or service trouble is no refusal: a stored session stays signed in.
        if (stillWanted() && deps.readSession() !== null) setMode("authenticated");
      },
    );
  };

  function start(): () => void {
    generation += 1;
    const started = generation;
    let hadSession = deps.readSession() !== null;
    // In the main window only the session's disappearance changes the mode: a refused
    // verification here, or a sign-out in another window.
    const onSessionChange = () => {
      if (!deps.isMainWindow) {
        followStoredSession();
        return;
      }
      const hasSession = deps.readSession() !== null;
      if (hadSession && !hasSession) {
        deps.endRoomConnections();
        setMode("guest");
      }
      hadSession = hasSession;
    };
    const stopSession = deps.subscribeSession(onSessionChange);
    const stopChanged = deps.onAccountChanged(onSessionChange);
    if (deps.isMainWindow) decideAtStart(started);
    else followStoredSession();
    return () => {
      generation += 1;
      stopSession();
      stopChanged();
    };
  }

  return {
    getMode: () => mode,
    subscribe: listeners.subscribe,
    start,
    switchToGuest: becomeGuest,
    signOut() {
      // The tokens are read before the stored session goes, and the service is told after the
      // window has signed out.
      const session = deps.readSession();
      becomeGuest();
      deps.clearSession();
      if (session !== null) deps.endServiceSession(session);
    },
    beginAttempt: becomeGuest,
    finishSignIn() {
      generation += 1;
      deps.setGuest(false);
      setMode("authenticated");
    },
  };
}
