// The signed-in account as this computer keeps it: one JSON value in local storage, shared by
// every window. Hooks and stores follow it through one in-window subscription, told of every
// write and clear here and of the key's storage events from other windows.
import { useMemo, useSyncExternalStore } from "react";
import { parseJson, readLocal, removeLocal, writeLocal } from "../lib/storage";
import { workspaceRoles, type WorkspaceRole } from "../lib/workspaceRoles";
import { createListeners } from "./storeCore";

export const ACCOUNT_SESSION_KEY = "koravent.account.session.v1";
export const ACCOUNT_CHANGED_EVENT = "koravent:account-changed";

export interface AccountSession {
  accessToken: string;
  refreshToken: string;
  // Epoch milliseconds.
  expiresAt: number;
  email: string;
  organisationName: string;
  userId?: string;
  organisationId?: string;
  role?: WorkspaceRole;
}

const isFilledText = (value: unknown): value is string => typeof value === "string" && value !== "";

// A stored text counts as a session only with both tokens and an e-mail address.
export function parseAccountSession(text: string | null): AccountSession | null {
  const value = parseJson(text);
  if (typeof value !== "object" || value === null) return null;
  const stored = value as Record<string, unknown>;
  if (![stored.accessToken, stored.refreshToken, stored.email].every(isFilledText)) return null;
  const session: AccountSession = {
    accessToken: stored.accessToken as string,
    refreshToken: stored.refreshToken as string,
    expiresAt: typeof stored.expiresAt === "number" ? stored.expiresAt : 0,
    email: stored.email as string,
    organisationName: typeof stored.organisationName === "string" ? stored.organisationName : "",
  };
  if (isFilledText(stored.userId)) session.userId = stored.userId;
  if (isFilledText(stored.organisationId)) session.organisationId = stored.organisationId;
  if (workspaceRoles.includes(stored.role as WorkspaceRole)) {
    session.role = stored.role as WorkspaceRole;
  }
  return session;
}

const listeners = createListeners();
let changeCounter = 0;
let watching = false;

// Another window wrote or removed the key (a null key is a clear of all local storage).
function onStorage(event: StorageEvent) {
  if (event.key === ACCOUNT_SESSION_KEY || event.key === null) listeners.notify();
}

export function subscribeAccountSession(listener: () => void): () => void {
  if (!watching && typeof window !== "undefined") {
    watching = true;
    window.addEventListener("storage", onStorage);
  }
  return listeners.subscribe(listener);
}

export function readAccountSession(): AccountSession | null {
  return parseAccountSession(readLocal(ACCOUNT_SESSION_KEY));
}

// The stored text, so hooks compare by value and re-render only on a real change.
const readStoredText = (): string | null => readLocal(ACCOUNT_SESSION_KEY);

// The stored session, re-read whenever it changes in this window or another.
export function useAccountSession(): AccountSession | null {
  const text = useSyncExternalStore(subscribeAccountSession, readStoredText, () => null);
  return useMemo(() => parseAccountSession(text), [text]);
}

export function writeAccountSession(session: AccountSession): void {
  writeLocal(ACCOUNT_SESSION_KEY, JSON.stringify(session));
  listeners.notify();
}

// Sign-in, a workspace switch and sign-out raise it; a refresh or verification that finds it
// changed after waiting on the network throws its answer away.
export const accountChangeCounter = (): number => changeCounter;
export function raiseAccountChangeCounter(): void {
  changeCounter += 1;
}

export function clearAccountSession(): void {
  raiseAccountChangeCounter();
  removeLocal(ACCOUNT_SESSION_KEY);
  listeners.notify();
  if (typeof window !== "undefined") window.dispatchEvent(new Event(ACCOUNT_CHANGED_EVENT));
}
