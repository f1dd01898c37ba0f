// The session check in front of every cloud action: refresh the tokens when they are about to
// expire, confirm the account with the service, resolve its workspace. Only the main window
// checks, under one lock across windows, because the service revokes a whole token family
// when one refresh token is used twice: two windows rotating one token would sign the
// operator out.
import {
  accountChangeCounter,
  clearAccountSession,
  readAccountSession,
  writeAccountSession,
  type AccountSession,
} from "./accountSession";
import { fieldOf, textOf, type AccountService } from "./accountService";
import { resolveWorkspace } from "./accountWorkspace";

export const SERVICE_UNAVAILABLE = "Account service temporarily unavailable.";
// Tokens that expire within this are refreshed before use.
export const REFRESH_MARGIN_MS = 60_000;
// The access token's life when the service names none.
export const DEFAULT_TOKEN_LIFE_S = 3_600;

// What a refused refresh or user check means: the service is in trouble and the session
// stays, or the session is no longer valid and goes.
export type RefusalMeaning = "unavailable" | "signed-out";

export const refreshRefusal = (status: number): RefusalMeaning =>
  status >= 500 || status === 429 ? "unavailable" : "signed-out";

export const userCheckRefusal = (status: number): RefusalMeaning =>
  status === 401 || status === 403 ? "signed-out" : "unavailable";

export interface SessionCheckDeps {
  service: AccountService;
  now(): number;
  isConfigured(): boolean;
  // Whether this window is the one that refreshes and verifies.
  isMainWindow(): boolean;
  // Runs `work` while holding the refresh lock shared by this program's windows.
  underRefreshLock<T>(work: () => Promise<T>): Promise<T>;
}

export const expiresSoon = (session: AccountSession, now: number): boolean =>
  session.expiresAt <= now + REFRESH_MARGIN_MS;

export function expiresAtFrom(answer: unknown, now: number): number {
  const life = fieldOf(answer, "expires_in");
  return now + (typeof life === "number" ? life : DEFAULT_TOKEN_LIFE_S) * 1000;
}

export function createSessionCheck(deps: SessionCheckDeps): () => Promise<AccountSession | null> {
  const unchangedSince = (counter: number) => accountChangeCounter() === counter;

  // The session with new tokens, or null when the service refused it (or the account changed
  // meanwhile). Starts from the session stored when the lock is held: another window may have
  // refreshed it already.
  async function refreshed(counter: number): Promise<AccountSession | null> {
    const stored = readAccountSession();
    if (stored === null || !unchangedSince(counter)) return null;
    if (!expiresSoon(stored, deps.now())) return stored;
    const answer = await deps.service({
      method: "POST",
      path: "/auth/v1/token",
      query: { grant_type: "refresh_token" },
      body: { refresh_token: stored.refreshToken },
    });
    if (!answer.ok && refreshRefusal(answer.status) === "unavailable") {
      throw new Error(SERVICE_UNAVAILABLE);
    }
    const accessToken = textOf(fieldOf(answer.body, "access_token"));
    const refreshToken = textOf(fieldOf(answer.body, "refresh_token"));
    if (!answer.ok || accessToken === undefined || refreshToken === undefined) {
      if (unchangedSince(counter)) clearAccountSession();
      return null;
    }
    if (!unchangedSince(counter)) return null;
    const next = {
      ...stored,
      accessToken,
      refreshToken,
      expiresAt: expiresAtFrom(answer.body, deps.now()),
    };
    writeAccountSession(next);
    return next;
  }

  async function check(): Promise<AccountSession | null> {
    const counter = accountChangeCounter();
    let session = readAccountSession();
    if (session === null || !deps.isConfigured()) return null;
    if (!deps.isMainWindow()) return session;
    if (expiresSoon(session, deps.now())) {
      session = await deps.underRefreshLock(() => refreshed(counter));
      if (session === null) return null;
    }
    const user = await deps.service({
      method: "GET",
      path: "/auth/v1/user",
      accessToken: session.accessToken,
    });
    if (!user.ok) {
      if (userCheckRefusal(user.status) === "unavailable") throw new Error(SERVICE_UNAVAILABLE);
      if (unchangedSince(counter)) clearAccountSession();
      return null;
    }
    const resolved = await resolveWorkspace(deps.service, session, user.body);
    if (!unchangedSince(counter)) return null;
    writeAccountSession(resolved);
    return resolved;
  }

  // One check at a time: a call made while one runs gets that one's result.
  let running: Promise<AccountSession | null> | null = null;
  return () => {
    running ??= check().finally(() => {
      running = null;
    });
    return running;
  };
}
