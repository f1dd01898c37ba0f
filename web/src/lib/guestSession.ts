// This window's choice to work as a guest: kept in session storage, so it ends with the window
// and a new start of the program begins without it.
import { readSession, removeSession, writeSession } from "./storage";

export const GUEST_SESSION_KEY = "koravent.account.guest-session";

export const isGuestSession = (): boolean => readSession(GUEST_SESSION_KEY) === "true";

export function setGuestSession(guest: boolean): void {
  if (guest) writeSession(GUEST_SESSION_KEY, "true");
  else removeSession(GUEST_SESSION_KEY);
}
