// The session check against the real account service (the suite's shared stack): refresh,
// verification, refusals, and answers that arrive after the account changed.
import { beforeEach, describe, expect, it } from "vitest";
import {
  countRotatedRefreshTokens,
  revokeSessions,
  sharedServices,
  uniqueEmail,
} from "../../../e2e/lib/accountServices.mjs";
import {
  clientFor,
  expectSignedOutBy,
  signedInClient,
  TEST_PASSWORD,
  watchAccountEvents,
  type ClientKit,
} from "../test/accountClient";
import {
  ACCOUNT_SESSION_KEY,
  clearAccountSession,
  readAccountSession,
  type AccountSession,
} from "./accountSession";
import { refreshRefusal, userCheckRefusal } from "./accountValidation";
import { quizAccountPart, readQuizAccountPart } from "./quizKeys";

const services = sharedServices();

const refreshCall = "POST /auth/v1/token";
const userCall = "GET /auth/v1/user";

beforeEach(() => localStorage.clear());

describe("a refused refresh or user check", () => {
  it.each([
    [400, "signed-out", "unavailable"],
    [401, "signed-out", "signed-out"],
    [403, "signed-out", "signed-out"],
    [429, "unavailable", "unavailable"],
    [500, "unavailable", "unavailable"],
    [503, "unavailable", "unavailable"],
  ])("answered %i: refresh %s, user check %s", (status, refresh, user) => {
    expect(refreshRefusal(status)).toBe(refresh);
    expect(userCheckRefusal(status)).toBe(user);
  });
});

describe("getValidSession", () => {
  it("refreshes a session that expires in 59 seconds, then verifies it", async () => {
    const { account, kit, stored } = await signedInClient(services, 59_000);
    const session = await kit.client.getValidSession();
    expect(kit.calls.slice(0, 2)).toEqual([refreshCall, userCall]);
    expect(session).toEqual({
      ...stored,
      accessToken: expect.any(String),
      refreshToken: expect.any(String),
      expiresAt: kit.now + 3_600_000,
    });
    expect(session?.refreshToken).not.toBe(stored.refreshToken);
    expect(readAccountSession()).toEqual(session);
    expect(await countRotatedRefreshTokens(services, account.email)).toBe(1);
  });

  it("only verifies a session that expires in 61 seconds", async () => {
    const { account, kit, stored } = await signedInClient(services, 61_000);
    expect(await kit.client.getValidSession()).toEqual(stored);
    expect(kit.calls).not.toContain(refreshCall);
    expect(kit.calls[0]).toBe(userCall);
    expect(await countRotatedRefreshTokens(services, account.email)).toBe(0);
  });

  it("answers a call made during a check with that check's result", async () => {
    const { kit, stored } = await signedInClient(services, 61_000);
    const [first, second] = await Promise.all([
      kit.client.getValidSession(),
      kit.client.getValidSession(),
    ]);
    expect(first).toEqual(stored);
    expect(second).toBe(first);
    expect(kit.calls.filter((call) => call === userCall)).toEqual([userCall]);
  });

  it("signs a revoked session out: key removed, event fired, other data kept", async () => {
    const { account, kit } = await signedInClient(services, 61_000);
    await revokeSessions(services, account.email);
    await expectSignedOutBy(() => kit.client.getValidSession());
  });
});

describe("outside the main window", () => {
  it("answers the stored session and never calls the service", async () => {
    const { kit, stored } = await signedInClient(services, 59_000, { isMainWindow: false });
    expect(await kit.client.getValidSession()).toEqual(stored);
    expect(kit.calls).toEqual([]);
    expect(readAccountSession()).toEqual(stored);
  });
});

describe("the refresh lock", () => {
  it("starts from the session stored when the lock is held: refreshed elsewhere, only verified", async () => {
    let refreshedElsewhere: AccountSession | undefined;
    const { account, kit } = await signedInClient(services, 59_000, {
      // Another window held the lock and refreshed first.
      underRefreshLock: async (work) => {
        const other = clientFor(services);
        other.now = kit.now;
        refreshedElsewhere = (await other.client.getValidSession()) ?? undefined;
        return work();
      },
    });
    const session = await kit.client.getValidSession();
    expect(refreshedElsewhere).toBeDefined();
    expect(session).toEqual(refreshedElsewhere);
    expect(kit.calls).toEqual(expect.not.arrayContaining([refreshCall]));
    expect(await countRotatedRefreshTokens(services, account.email)).toBe(1);
  });
});

describe("answers that arrive after the account changed", () => {
  async function heldCheck(kit: ClientKit, call: string) {
    const held = kit.hold(call);
    const result = kit.client.getValidSession();
    await held.reached;
    return { result, release: held.release };
  }

  it("drops a refresh held across a sign-out", async () => {
    const { kit } = await signedInClient(services, 59_000);
    const { result, release } = await heldCheck(kit, refreshCall);
    const events = watchAccountEvents();
    clearAccountSession();
    release();
    expect(await result).toBeNull();
    events.stop();
    expect(events.seen.count).toBe(1);
    expect(localStorage.getItem(ACCOUNT_SESSION_KEY)).toBeNull();
  });

  it("drops a verification held across a workspace switch", async () => {
    const { kit } = await signedInClient(services, 61_000);
    const { result, release } = await heldCheck(kit, userCall);
    const switched = await kit.client.switchOrganisation({
      organisationId: "0b0c6f9e-34d6-4a8e-9f0b-2a1f3c0d9e11",
      organisationName: "Other Team",
      role: "viewer",
    });
    release();
    expect(await result).toBeNull();
    expect(readAccountSession()).toEqual(switched);
  });

  it("drops a verification of one account held across the sign-up of another", async () => {
    const { kit } = await signedInClient(services, 61_000);
    const { result, release } = await heldCheck(kit, userCall);
    const email = uniqueEmail("second");
    const signUp = await kit.client.signUp({
      email,
      password: TEST_PASSWORD,
      organisationName: "",
      timeZone: "UTC",
    });
    release();
    expect(await result).toBeNull();
    expect(readAccountSession()).toEqual(signUp.session);
    expect(readAccountSession()?.email).toBe(email);
    expect(readQuizAccountPart()).toBe(quizAccountPart(JSON.stringify({ email })));
  });
});
