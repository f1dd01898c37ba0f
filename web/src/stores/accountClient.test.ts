// The account client against the real account service (the suite's shared stack).
import { beforeEach, describe, expect, it } from "vitest";
import {
  addMembership,
  createWorkspace,
  memberships,
  recoveryOutbox,
  removeMembership,
  setRole,
  sharedServices,
  signUpAccount,
  uniqueEmail,
} from "../../../e2e/lib/accountServices.mjs";
import {
  clientFor,
  TEST_PASSWORD as PASSWORD,
  watchAccountEvents,
} from "../test/accountClient";
import { rejectionOf } from "../test/rejection";
import { ACCOUNT_SESSION_KEY, readAccountSession } from "./accountSession";

const services = sharedServices();
const HOUR_MS = 3_600_000;

beforeEach(() => localStorage.clear());

describe("without a configured service", () => {
  const kit = () =>
    clientFor(services, { serviceUrl: "http://192.168.1.20:47321" });

  it.each([
    [
      "sign-in",
      () => kit().client.signIn({ email: "a@b.co", password: PASSWORD }),
      "Sign in is not configured yet.",
    ],
    [
      "sign-up",
      () =>
        kit().client.signUp({
          email: "a@b.co",
          password: PASSWORD,
          organisationName: "",
          timeZone: "UTC",
        }),
      "Account registration is not configured yet.",
    ],
    [
      "recovery",
      () => kit().client.recoverPassword("a@b.co"),
      "Password recovery is not configured yet.",
    ],
  ])("%s fails with its own text", async (_case, attempt, text) => {
    expect(await rejectionOf(attempt())).toEqual(new Error(text));
  });

  it("gives no session and no workspaces, and calls nothing", async () => {
    localStorage.setItem(
      ACCOUNT_SESSION_KEY,
      JSON.stringify({
        accessToken: "a",
        refreshToken: "r",
        email: "a@b.co",
        expiresAt: 0,
      }),
    );
    const { client, calls } = kit();
    expect(client.isAuthConfigured()).toBe(false);
    expect(await client.getValidSession()).toBeNull();
    expect(await client.listOrganisations()).toEqual([]);
    expect(calls).toEqual([]);
  });
});

describe("sign-in", () => {
  it("stores the tokens, their expiry, the workspace and the role", async () => {
    const account = await signUpAccount(services);
    const kit = clientFor(services);
    const session = await kit.client.signIn({
      email: account.email,
      password: PASSWORD,
    });
    expect(session).toEqual({
      accessToken: expect.any(String),
      refreshToken: expect.any(String),
      expiresAt: kit.now + HOUR_MS,
      email: account.email,
      organisationName: "My workspace",
      userId: account.userId,
      organisationId: account.organisationId,
      role: "owner",
    });
    expect(session.refreshToken).not.toBe(account.refreshToken);
    expect(readAccountSession()).toEqual(session);
  });

  it("shows the service's own message for a wrong password and stores nothing", async () => {
    const account = await signUpAccount(services);
    const { client } = clientFor(services);
    const failure = await rejectionOf(
      client.signIn({ email: account.email, password: "wrong password" }),
    );
    expect(failure).toEqual(new Error("Invalid login credentials"));
    expect(localStorage.getItem(ACCOUNT_SESSION_KEY)).toBeNull();
  });
});

describe("sign-up", () => {
  it.each([
    ["a given workspace name", " Grace Church ", "Grace Church"],
    ["no workspace name", "  ", "My workspace"],
  ])(
    "with %s signs in as the new workspace's owner",
    async (_case, given, expected) => {
      const email = uniqueEmail();
      const kit = clientFor(services);
      const result = await kit.client.signUp({
        email,
        password: PASSWORD,
        organisationName: given,
        timeZone: "Europe/London",
      });
      expect(result).toEqual({
        confirmationRequired: false,
        session: expect.objectContaining({
          email,
          organisationName: expected,
          role: "owner",
          expiresAt: kit.now + HOUR_MS,
        }),
      });
      expect(readAccountSession()).toEqual(result.session);
      expect(await memberships(services, email)).toEqual([
        {
          organisationId: result.session?.organisationId,
          organisationName: expected,
          role: "owner",
        },
      ]);
    },
  );

  it("shows the service's message for an e-mail already registered", async () => {
    const account = await signUpAccount(services);
    const { client } = clientFor(services);
    const failure = await rejectionOf(
      client.signUp({
        email: account.email,
        password: PASSWORD,
        organisationName: "",
        timeZone: "UTC",
      }),
    );
    expect(failure).toEqual(new Error("User already registered"));
  });
});

describe("password recovery", () => {
  it("records the reset with the service's own reset page when the maker's is not allowed", async () => {
    const account = await signUpAccount(services);
    await clientFor(services).client.recoverPassword(account.email);
    // The test client's maker page is not on the shared stack's allow-list: never an open redirect.
    expect(await recoveryOutbox(services, account.email)).toEqual({
      redirect_to: `${services.accounts}/account/reset-password`,
    });
  });
});

// A signed-in account with its own workspace, also a planner in another owner's "Grace Team".
async function plannerInTeam() {
  const account = await signUpAccount(services);
  const owner = await signUpAccount(services);
  const team = await createWorkspace(services, {
    ownerEmail: owner.email,
    name: "Grace Team",
  });
  await addMembership(services, {
    organisationId: team,
    email: account.email,
    role: "planner",
  });
  const { client } = clientFor(services);
  await client.signIn({ email: account.email, password: PASSWORD });
  return { account, owner, team, client };
}

describe("workspaces", () => {
  it("gives a new account its personal workspace as owner", async () => {
    const account = await signUpAccount(services, { ensureWorkspace: false });
    expect(await memberships(services, account.email)).toEqual([]);
    const session = await clientFor(services).client.signIn({
      email: account.email,
      password: PASSWORD,
    });
    const [created] = await memberships(services, account.email);
    expect(created).toEqual({
      organisationId: expect.any(String),
      organisationName: "My workspace",
      role: "owner",
    });
    expect(session).toMatchObject({ ...created, userId: account.userId });
  });

  it("keeps the active workspace of two, follows its role, and moves to the first when it goes", async () => {
    const { account, team, client } = await plannerInTeam();
    const listed = await client.listOrganisations();
    expect(listed).toEqual(await memberships(services, account.email));
    const teamMembership = listed.find((row) => row.organisationId === team)!;
    await client.switchOrganisation(teamMembership);

    expect(await client.getValidSession()).toMatchObject({
      organisationId: team,
      organisationName: "Grace Team",
      role: "planner",
    });
    await setRole(services, {
      organisationId: team,
      email: account.email,
      role: "viewer",
    });
    expect(await client.getValidSession()).toMatchObject({
      organisationId: team,
      role: "viewer",
    });

    await removeMembership(services, {
      organisationId: team,
      email: account.email,
    });
    expect(await client.getValidSession()).toMatchObject({
      organisationId: account.organisationId,
      organisationName: "My workspace",
      role: "owner",
    });
    expect(readAccountSession()?.organisationId).toBe(account.organisationId);
  });
});

describe("renaming the workspace", () => {
  it.each([
    ["one character", "a"],
    ["one character among spaces", "  a  "],
    ["121 characters", "x".repeat(121)],
  ])("refuses %s before any call", async (_case, name) => {
    const account = await signUpAccount(services);
    const kit = clientFor(services);
    await kit.client.signIn({ email: account.email, password: PASSWORD });
    kit.calls.length = 0;
    const failure = await rejectionOf(kit.client.renameWorkspace(name));
    expect(failure).toEqual(new Error("Use between 2 and 120 characters."));
    expect(kit.calls).toEqual([]);
  });

  it("refuses a planner and changes nothing", async () => {
    const { owner, team, client } = await plannerInTeam();
    await client.switchOrganisation({
      organisationId: team,
      organisationName: "Grace Team",
      role: "planner",
    });
    const failure = await rejectionOf(client.renameWorkspace("Planner's Name"));
    expect(failure).toEqual(
      new Error(
        "Only workspace owners and administrators can change its name.",
      ),
    );
    expect(
      (await memberships(services, owner.email))[1]?.organisationName,
    ).toBe("Grace Team");
  });

  it("renames for an owner, stores the name and tells the window", async () => {
    const account = await signUpAccount(services);
    const { client } = clientFor(services);
    await client.signIn({ email: account.email, password: PASSWORD });
    const events = watchAccountEvents();
    await client.renameWorkspace("  Grace Chapel  ");
    events.stop();
    expect(events.seen.count).toBe(1);
    expect(readAccountSession()?.organisationName).toBe("Grace Chapel");
    expect(await memberships(services, account.email)).toEqual([
      {
        organisationId: account.organisationId,
        organisationName: "Grace Chapel",
        role: "owner",
      },
    ]);
  });
});
