// The account client when the service is strict or in trouble, against an own stack: refresh
// tokens refused at their second use, e-mails confirmed before sign-in, PostgreSQL stopped
// under the service, the service stopped, a call left without an answer.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  confirmEmail,
  startServices,
  uniqueEmail,
  type OwnServices,
} from "../../../e2e/lib/accountServices.mjs";
import { clientFor, expectSignedOutBy, signedInClient, TEST_PASSWORD } from "../test/accountClient";
import { rejectionOf } from "../test/rejection";
import { ACCOUNT_SESSION_KEY, readAccountSession, writeAccountSession } from "./accountSession";
import { SERVICE_DEADLINE_MS } from "./accountService";

const UNAVAILABLE = new Error("Account service temporarily unavailable.");
const NO_ANSWER = new Error("");

let services: OwnServices;

beforeAll(async () => {
  services = await startServices({
    accountsFlags: ["--refresh-reuse-grace-seconds", "0", "--confirm-email"],
  });
}, 240_000);
afterAll(() => services?.stop(), 120_000);
beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("sign-up where the e-mail must be confirmed first", () => {
  it("stores nothing, refuses sign-in until confirmed, then signs in", async () => {
    const email = uniqueEmail();
    const { client } = clientFor(services);
    const result = await client.signUp({
      email,
      password: TEST_PASSWORD,
      organisationName: "Grace Church",
      timeZone: "UTC",
    });
    expect(result).toEqual({ session: null, confirmationRequired: true });
    expect(localStorage.getItem(ACCOUNT_SESSION_KEY)).toBeNull();
    expect(await rejectionOf(client.signIn({ email, password: TEST_PASSWORD }))).toEqual(
      new Error("Email not confirmed"),
    );

    await confirmEmail(services, email);
    expect(await client.signIn({ email, password: TEST_PASSWORD })).toMatchObject({
      email,
      organisationName: "Grace Church",
      role: "owner",
    });
  });
});

describe("a refresh token used twice", () => {
  it("is refused, which signs the account out and leaves other data alone", async () => {
    const { kit, stored } = await signedInClient(services, 59_000);
    const refreshed = await kit.client.getValidSession();
    expect(refreshed?.refreshToken).not.toBe(stored.refreshToken);

    // A window that still holds the old token refreshes with it.
    writeAccountSession(stored);
    await expectSignedOutBy(() => kit.client.getValidSession());
  });
});

describe("a call without an answer", () => {
  it("is aborted at the deadline and fails without a message, keeping the session", async () => {
    const { kit, stored } = await signedInClient(services, 61_000);
    const held = kit.hold("GET /auth/v1/user", "before");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const check = rejectionOf(kit.client.getValidSession());
    await held.reached;
    vi.advanceTimersByTime(SERVICE_DEADLINE_MS);
    held.release();
    expect(await check).toEqual(NO_ANSWER);
    expect(readAccountSession()).toEqual(stored);
  });
});

describe("PostgreSQL stopped under the service", () => {
  it.each([
    ["a refresh", 59_000],
    ["a verification", 61_000],
  ])("%s fails as unavailable and keeps the session", async (_case, expiresInMs) => {
    const { kit, stored } = await signedInClient(services, expiresInMs);
    await services.stopDatabase();
    try {
      expect(await rejectionOf(kit.client.getValidSession())).toEqual(UNAVAILABLE);
      expect(readAccountSession()).toEqual(stored);
    } finally {
      await services.startDatabase();
    }
  });
});

describe("the service stopped", () => {
  it("passes the network failure on, without a message, and keeps the session", async () => {
    const expiring = await signedInClient(services, 59_000);
    const { kit, stored } = await signedInClient(services, 61_000);
    await services.stop();

    for (const [session, client] of [
      [expiring.stored, expiring.kit.client],
      [stored, kit.client],
    ] as const) {
      writeAccountSession(session);
      expect(await rejectionOf(client.getValidSession())).toEqual(NO_ANSWER);
      expect(readAccountSession()).toEqual(session);
    }
    expect(
      await rejectionOf(kit.client.signIn({ email: stored.email, password: TEST_PASSWORD })),
    ).toEqual(NO_ANSWER);
  });
});
