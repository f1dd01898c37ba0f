// The gate against the real account service of the test stack (KORAVENT_SERVICES).
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  accountsPublicKey,
  refreshStatus,
  revokeSessions,
  sharedServices,
  signUpAccount,
  userCallStatus,
  type TestAccount,
} from "../../../e2e/lib/accountServices.mjs";
import { createAccountClient } from "../stores/accountClient";
import {
  ACCOUNT_SESSION_KEY,
  clearAccountSession,
  readAccountSession,
  writeAccountSession,
  type AccountSession,
} from "../stores/accountSession";
import { stubDesktopHost } from "../test/desktopHost";
import { writtenByAnotherWindow } from "../test/otherWindow";
import { accountConfigFrom } from "./accountConfig";
import { createAccountDialog } from "./accountDialog";
import { isGuestSession, setGuestSession } from "./guestSession";
import { ACTIVE_CLOUD_ROOM_KEY, ROOM_CHANGED_EVENT } from "./room";
import { createWindowAccountGate } from "./windowAccountGate";

const services = sharedServices();
// Nothing listens on port 9 of this computer: the service is out of reach.
const unreachable = "http://127.0.0.1:9";
const nodeFetch = globalThis.fetch.bind(globalThis);

let stopGate: (() => void) | undefined;

// A gate wired like the program's, with a client of the given address whose requests and
// session checks the test can see.
function gateOf({ serviceUrl = services.accounts, isMainWindow = true } = {}) {
  const requests: string[] = [];
  const answers: Promise<unknown>[] = [];
  const checks: Promise<unknown>[] = [];
  const client = createAccountClient({
    fetch: (input, init) => {
      requests.push(String(input));
      const answer = nodeFetch(input, init);
      answers.push(answer.catch(() => undefined));
      return answer;
    },
    now: () => Date.now(),
    config: accountConfigFrom({
      serviceUrl,
      publicKey: accountsPublicKey(),
      termsUrl: "https://koravent.invalid/terms",
      privacyUrl: "https://koravent.invalid/privacy",
      makerSiteUrl: "https://koravent.invalid",
    }),
    isMainWindow: () => isMainWindow,
    underRefreshLock: (work) => work(),
  });
  const gate = createWindowAccountGate(
    {
      isAuthConfigured: client.isAuthConfigured,
      getValidSession() {
        const check = client.getValidSession();
        checks.push(check);
        return check;
      },
      endServiceSession: client.endServiceSession,
    },
    isMainWindow,
  );
  stopGate = gate.start();
  // Every session check the gate started has answered and the gate has taken its result.
  const settled = async () => {
    await Promise.allSettled(checks);
    await Promise.resolve();
  };
  // Every request sent so far has had its answer (or failed).
  const answered = async () => {
    await Promise.allSettled(answers);
    await Promise.resolve();
  };
  return { gate, client, requests, settled, answered };
}

// The session a sign-in of the account would have stored, an hour from expiry.
const sessionOf = (account: TestAccount): AccountSession => ({
  accessToken: account.accessToken,
  refreshToken: account.refreshToken,
  expiresAt: Date.now() + 3_600_000,
  email: account.email,
  organisationName: "My workspace",
  userId: account.userId,
  ...(account.organisationId === undefined ? {} : { organisationId: account.organisationId }),
  ...(account.role === undefined ? {} : { role: account.role }),
});

const storeSignedIn = (account: TestAccount) => writeAccountSession(sessionOf(account));

const cloudRoom = () => sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  sessionStorage.setItem(ACTIVE_CLOUD_ROOM_KEY, '{"transport":"cloud"}');
});
afterEach(() => {
  stopGate?.();
  stopGate = undefined;
});

describe("the gate at start in the main window", () => {
  it.each<[string, (account: TestAccount) => Promise<unknown> | void, string, string, boolean]>([
    ["a guest flag", () => setGuestSession(true), services.accounts, "guest", true],
    ["a valid session", () => {}, services.accounts, "authenticated", true],
    ["an unreachable service", () => {}, unreachable, "authenticated", true],
    [
      "a revoked session",
      (account) => revokeSessions(services, account.email),
      services.accounts,
      "guest",
      false,
    ],
  ])("with %s", async (_case, arrange, serviceUrl, mode, keepsSession) => {
    const account = await signUpAccount(services);
    storeSignedIn(account);
    await arrange(account);
    const { gate, requests, settled } = gateOf({ serviceUrl });
    await settled();

    expect(gate.getMode()).toBe(mode);
    expect(readAccountSession() !== null).toBe(keepsSession);
    // Only a refusal ends the rooms here; the stored session is never touched otherwise.
    expect(cloudRoom() === null).toBe(!keepsSession);
    expect(requests.length > 0).toBe(!isGuestSession());
  });

  it("without a stored session stays a guest without asking", async () => {
    const { gate, requests, settled } = gateOf();
    await settled();
    expect(gate.getMode()).toBe("guest");
    expect(requests).toEqual([]);
  });

  it("drops a check that answers after the operator chose to work as a guest", async () => {
    storeSignedIn(await signUpAccount(services));
    const { gate, settled } = gateOf();
    gate.switchToGuest();
    await settled();
    expect(gate.getMode()).toBe("guest");
    expect(readAccountSession()).not.toBeNull();
  });
});

describe("the main window follows the stored session", () => {
  it.each([
    ["a sign-out here", () => clearAccountSession()],
    ["a sign-out in another window", () => writtenByAnotherWindowRemoved()],
  ])("after %s it ends its rooms and becomes a guest", async (_case, remove) => {
    storeSignedIn(await signUpAccount(services));
    const { gate, settled } = gateOf();
    await settled();
    expect(gate.getMode()).toBe("authenticated");
    remove();
    expect(gate.getMode()).toBe("guest");
    expect(cloudRoom()).toBeNull();
    expect(isGuestSession()).toBe(false);
  });

  it("signs out: rooms ended, guest flag set, session removed, other keys kept", async () => {
    storeSignedIn(await signUpAccount(services));
    localStorage.setItem("koravent.programmes.v1", "[]");
    const { gate, settled } = gateOf();
    await settled();
    gate.signOut();
    expect(gate.getMode()).toBe("guest");
    expect(isGuestSession()).toBe(true);
    expect(readAccountSession()).toBeNull();
    expect(cloudRoom()).toBeNull();
    expect(localStorage.getItem("koravent.programmes.v1")).toBe("[]");
  });

  it.each<[string, (account: TestAccount) => AccountSession, boolean]>([
    ["a live access token", (account) => sessionOf(account), true],
    // A window that does not check the session still holds the access token that has expired.
    [
      "an expired access token and the refresh token",
      (account) => ({ ...sessionOf(account), accessToken: "expired.access.token" }),
      false,
    ],
  ])("signing out with %s ends the session on the service too", async (_c, stored, isMain) => {
    const account = await signUpAccount(services);
    writeAccountSession(stored(account));
    const { gate, requests, settled, answered } = gateOf({ isMainWindow: isMain });
    await settled();
    requests.length = 0;

    gate.signOut();
    // Signed out here before the service has answered.
    expect([gate.getMode(), readAccountSession()]).toEqual(["guest", null]);
    expect(requests).toEqual([`${services.accounts}/auth/v1/logout`]);
    await answered();
    expect(await userCallStatus(services, account.accessToken)).toBe(403);
    expect(await refreshStatus(services, account.refreshToken)).toBe(400);
  });

  it("signs out here when the service cannot be reached", async () => {
    storeSignedIn(await signUpAccount(services));
    const { gate, requests, answered } = gateOf({ serviceUrl: unreachable });
    gate.signOut();
    await answered();
    expect([gate.getMode(), readAccountSession(), isGuestSession()]).toEqual(["guest", null, true]);
    expect(requests).toContain(`${unreachable}/auth/v1/logout`);
  });

  it("switching to a guest keeps the account remembered", async () => {
    storeSignedIn(await signUpAccount(services));
    const { gate, settled } = gateOf();
    await settled();
    gate.switchToGuest();
    expect([gate.getMode(), isGuestSession(), readAccountSession() !== null]).toEqual([
      "guest",
      true,
      true,
    ]);
    expect(cloudRoom()).toBeNull();
  });

  it("working with local tools only calls nothing and the session stays live", async () => {
    const account = await signUpAccount(services);
    storeSignedIn(account);
    const { gate, requests, settled, answered } = gateOf();
    await settled();
    requests.length = 0;
    gate.switchToGuest();
    await answered();
    expect(requests).toEqual([]);
    expect(await userCallStatus(services, account.accessToken)).toBe(200);
  });
});

describe("a window other than the main one", () => {
  it("never asks the service and follows the stored session without ending rooms", async () => {
    const account = await signUpAccount(services);
    storeSignedIn(account);
    const { gate, requests, settled } = gateOf({ isMainWindow: false });
    await settled();
    expect(gate.getMode()).toBe("authenticated");

    writtenByAnotherWindowRemoved();
    expect(gate.getMode()).toBe("guest");
    writtenByAnotherWindow(ACCOUNT_SESSION_KEY, sessionOf(account));
    expect(gate.getMode()).toBe("authenticated");
    setGuestSession(true);
    writtenByAnotherWindow(ACCOUNT_SESSION_KEY, { ...sessionOf(account), organisationName: "B" });
    expect(gate.getMode()).toBe("guest");

    await settled();
    expect(requests).toEqual([]);
    expect(cloudRoom()).not.toBeNull();
  });
});

// What another window's sign-out looks like here: the key gone and a storage event for it.
function writtenByAnotherWindowRemoved() {
  localStorage.removeItem(ACCOUNT_SESSION_KEY);
  window.dispatchEvent(new StorageEvent("storage", { key: ACCOUNT_SESSION_KEY, newValue: null }));
}

describe("a sign-in attempt in the desktop's main window", () => {
  it.each([
    ["a wrong password", "not the password", "guest"],
    ["the right password", "correct horse battery", "authenticated"],
  ])("with %s", async (_case, password, mode) => {
    const invoke = stubDesktopHost(async () => undefined);
    const account = await signUpAccount(services);
    storeSignedIn(account);
    const { gate, client, settled } = gateOf();
    await settled();
    expect(gate.getMode()).toBe("authenticated");
    const rooms: unknown[] = [];
    const onRoom = (event: Event) => rooms.push((event as CustomEvent).detail);
    window.addEventListener(ROOM_CHANGED_EVENT, onRoom);
    let closed = false;
    const dialog = createAccountDialog(
      {
        ...client,
        beginAttempt: gate.beginAttempt,
        finishSignIn: gate.finishSignIn,
        close: () => (closed = true),
        timeZone: () => "UTC",
      },
      "sign-in",
    );
    dialog.setEmail(` ${account.email.toUpperCase()} `);
    dialog.setPassword(password);
    await dialog.submit();
    window.removeEventListener(ROOM_CHANGED_EVENT, onRoom);

    const failed = mode === "guest";
    expect(gate.getMode()).toBe(mode);
    expect(isGuestSession()).toBe(failed);
    expect(closed).toBe(!failed);
    // The service's own message, never the fallback for a missing answer.
    expect(dialog.getState().error === "").toBe(!failed);
    expect(dialog.getState().error).not.toBe("Account access is unavailable.");
    expect(readAccountSession()?.email).toBe(account.email);
    expect(cloudRoom()).toBeNull();
    expect(rooms).toEqual([null]);
    expect(invoke.mock.calls.map(([command]) => command)).toContain("stop_collaboration_room");
  });
});
