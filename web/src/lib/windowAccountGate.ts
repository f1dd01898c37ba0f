// The account gate of this window, wired to its stored session, guest flag, events and rooms;
// only the client and the window's place are given, so tests can point them elsewhere.
import {
  ACCOUNT_CHANGED_EVENT,
  clearAccountSession,
  readAccountSession,
  subscribeAccountSession,
  type AccountSession,
} from "../stores/accountSession";
import { createAccountGate, type AccountGate } from "./accountGate";
import { endRoomConnections } from "./endRoomConnections";
import { isGuestSession, setGuestSession } from "./guestSession";

export interface GateClient {
  isAuthConfigured: () => boolean;
  getValidSession: () => Promise<AccountSession | null>;
  endServiceSession: (session: AccountSession) => Promise<void>;
}

function onAccountChanged(listener: () => void): () => void {
  window.addEventListener(ACCOUNT_CHANGED_EVENT, listener);
  return () => window.removeEventListener(ACCOUNT_CHANGED_EVENT, listener);
}

export function createWindowAccountGate(client: GateClient, isMainWindow: boolean): AccountGate {
  return createAccountGate({
    isConfigured: client.isAuthConfigured,
    isMainWindow,
    getValidSession: client.getValidSession,
    readSession: readAccountSession,
    subscribeSession: subscribeAccountSession,
    onAccountChanged,
    isGuest: isGuestSession,
    setGuest: setGuestSession,
    clearSession: clearAccountSession,
    endServiceSession: (session) => void client.endServiceSession(session),
    endRoomConnections,
  });
}
