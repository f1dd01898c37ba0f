// The team calls against the real account service and relay (the suite's shared stack): every
// call goes out after the session was confirmed, invitations go through the relay with the
// bearer token alone, and refusals carry the service's own sentence.
import { createServer } from "node:net";
import { beforeEach, describe, expect, it } from "vitest";
import {
  accountsPublicKey,
  memberships,
  runSql,
  sharedServices,
  sharedWorkspace,
  type TestAccount,
} from "../../../e2e/lib/accountServices.mjs";
import { clientFor } from "../test/accountClient";
import { rejectionOf } from "../test/rejection";
import { writeAccountSession } from "../stores/accountSession";
import { createTeamClient, type TeamClient, type TeamEntry } from "./team";
import type { WorkspaceRole } from "./workspaceRoles";

const services = sharedServices();
const relay = (() => {
  if (services.relay === null) throw new Error("the shared services run without a relay");
  return services.relay;
})();
const HOUR_MS = 3_600_000;

beforeEach(() => localStorage.clear());

interface SentCall {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: unknown;
}

// The account signed in on this computer, and a team client whose calls are recorded. The
// relay's address is given with a trailing "/", as a build setting may be.
function teamOf(
  account: TestAccount | null,
  role?: WorkspaceRole,
  { relayUrl = `${relay}/`, serviceUrl = services.accounts } = {},
) {
  if (account !== null) {
    writeAccountSession({
      accessToken: account.accessToken,
      refreshToken: account.refreshToken,
      expiresAt: Date.now() + HOUR_MS,
      email: account.email,
      organisationName: "",
      userId: account.userId,
      organisationId: account.organisationId,
      role: role ?? account.role,
    });
  }
  const sent: SentCall[] = [];
  const team = createTeamClient({
    fetch: async (input, init) => {
      sent.push({
        method: init?.method ?? "GET",
        url: String(input),
        headers: { ...(init?.headers as Record<string, string>) },
        body: typeof init?.body === "string" ? JSON.parse(init.body) : undefined,
      });
      return globalThis.fetch(input, init);
    },
    config: { serviceUrl, publicKey: accountsPublicKey() },
    relayUrl,
    getValidSession: clientFor(services).client.getValidSession,
  });
  return { team, sent };
}

const entryOf = (entries: TeamEntry[], email: string) =>
  entries.find((entry) => entry.email === email);

async function invitationRole(workspaceId: string, email: string) {
  const rows = await runSql(
    services,
    `select role from app.organisation_invitations where organisation_id = :'workspace'::uuid
     and email = :'email' and revoked_at is null and accepted_at is null`,
    { workspace: workspaceId, email },
  );
  return rows.map(([role]) => role);
}

describe("an owner's team", () => {
  it("invites through the relay, lists, re-invites, changes a role and removes", async () => {
    const { workspaceId, owner, member } = await sharedWorkspace(services, "planner");
    const invitee = `invitee-${workspaceId}@example.com`;
    const { team, sent } = teamOf(owner, "owner");

    await team.inviteTeamMember(invitee, "viewer");
    const relayCall = sent.find((call) => call.url.startsWith(relay));
    expect(relayCall).toEqual({
      method: "POST",
      url: `${relay}/v1/team/invitations`,
      headers: {
        authorization: `Bearer ${owner.accessToken}`,
        "content-type": "application/json",
      },
      body: { organisationId: workspaceId, email: invitee, role: "viewer" },
    });

    const listed = await team.listTeam();
    expect(listed).toEqual([
      {
        userId: owner.userId,
        email: owner.email,
        role: "owner",
        status: "active",
        invitationId: null,
        createdAt: expect.any(String),
      },
      {
        userId: member.userId,
        email: member.email,
        role: "planner",
        status: "active",
        invitationId: null,
        createdAt: expect.any(String),
      },
      {
        userId: null,
        email: invitee,
        role: "viewer",
        status: "pending",
        invitationId: expect.any(String),
        createdAt: expect.any(String),
      },
    ]);

    // Inviting the same address again renews its one invitation with the new role.
    await team.inviteTeamMember(invitee, "planner");
    const renewed = entryOf(await team.listTeam(), invitee)!;
    expect(renewed).toMatchObject({
      role: "planner",
      invitationId: entryOf(listed, invitee)!.invitationId,
    });

    await team.changeMemberRole(member.userId, "operator");
    expect((await memberships(services, member.email)).map((row) => row.role)).toEqual([
      "operator",
    ]);

    await team.removeTeamEntry(renewed);
    expect(await invitationRole(workspaceId, invitee)).toEqual([]);
    await team.removeTeamEntry(entryOf(await team.listTeam(), member.email)!);
    expect(await memberships(services, member.email)).toEqual([]);
    expect((await team.listTeam()).map((entry) => entry.email)).toEqual([owner.email]);

    // The procedures go to the account service with its key; nothing else goes to the relay.
    const procedures = sent.filter((call) => call.url.includes("/rest/v1/rpc/"));
    expect(procedures.every((call) => call.headers.apikey === accountsPublicKey())).toBe(true);
    expect(sent.filter((call) => call.url.startsWith(relay))).toHaveLength(2);
  });
});

describe("refusals carry the service's sentence", () => {
  it.each<[string, WorkspaceRole, (team: TeamClient, ids: Ids) => Promise<unknown>, string]>([
    [
      "a planner changing a role",
      "planner",
      (team, ids) => team.changeMemberRole(ids.owner, "viewer"),
      "Only workspace owners and administrators can manage the team.",
    ],
    [
      "a planner inviting, through the relay",
      "planner",
      (team) => team.inviteTeamMember("someone@example.com", "viewer"),
      "Only workspace owners and administrators can manage the team.",
    ],
    [
      "an admin granting admin",
      "admin",
      (team) => team.inviteTeamMember("someone@example.com", "admin"),
      "Only the workspace owner can grant administrator access.",
    ],
    [
      "an admin removing the owner",
      "admin",
      (team, ids) =>
        team.removeTeamEntry({
          userId: ids.owner,
          email: "",
          role: "owner",
          status: "active",
          invitationId: null,
          createdAt: "",
        }),
      "The workspace owner cannot be changed.",
    ],
    [
      "an admin changing their own role",
      "admin",
      (team, ids) => team.changeMemberRole(ids.member, "viewer"),
      "You cannot change your own access.",
    ],
    [
      "an invitation to an address that is none, refused by the relay",
      "admin",
      (team) => team.inviteTeamMember("not-an-address", "viewer"),
      "Enter a valid email address.",
    ],
  ])("%s", async (_case, role, attempt, text) => {
    const { workspaceId, owner, member } = await sharedWorkspace(services, role);
    const { team } = teamOf({ ...member, organisationId: workspaceId }, role);
    const ids = { owner: owner.userId, member: member.userId };
    expect(await rejectionOf(attempt(team, ids))).toEqual(new Error(text));
    expect(await memberships(services, owner.email)).toMatchObject([{ role: "owner" }]);
    expect(await invitationRole(workspaceId, "someone@example.com")).toEqual([]);
  });
});

type Ids = { owner: string; member: string };

const pendingEntry: TeamEntry = {
  userId: null,
  email: "someone@example.com",
  role: "viewer",
  status: "pending",
  invitationId: "00000000-0000-4000-8000-000000000000",
  createdAt: "",
};

describe("without a signed-in account", () => {
  it.each<[string, (team: TeamClient) => Promise<unknown>, string]>([
    ["listing", (team) => team.listTeam(), "Sign in to view your team."],
    [
      "inviting",
      (team) => team.inviteTeamMember("someone@example.com", "viewer"),
      "Sign in to invite someone.",
    ],
    [
      "changing a role",
      (team) => team.changeMemberRole("00000000-0000-4000-8000-000000000001", "viewer"),
      "Sign in to update your team.",
    ],
    ["removing", (team) => team.removeTeamEntry(pendingEntry), "Sign in to update your team."],
  ])("%s fails with its own sentence and sends nothing", async (_case, attempt, text) => {
    const { team, sent } = teamOf(null);
    expect(await rejectionOf(attempt(team))).toEqual(new Error(text));
    expect(sent).toEqual([]);
  });

  it.each<[string, { organisationId?: string }, string]>([
    ["a service that is not configured", { organisationId: "w-1" }, "http://192.168.1.20:47321"],
    ["a session without a workspace", {}, services.accounts],
  ])("the procedure step refuses %s", async (_case, workspace, serviceUrl) => {
    const { team, sent } = teamOf(null, undefined, { serviceUrl });
    const session = { accessToken: "a", refreshToken: "r", expiresAt: 0, email: "a@b.co" };
    const call = team.callProcedure({ ...session, organisationName: "", ...workspace }, "x", {});
    expect(await rejectionOf(call)).toEqual(new Error("Sign in to manage your team."));
    expect(sent).toEqual([]);
  });
});

// A loopback port with nothing listening on it.
async function closedPort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as { port: number };
  await new Promise<void>((resolve) => server.close(resolve));
  return port;
}

it("an invitation whose relay does not answer fails without the browser's text", async () => {
  const { owner } = await sharedWorkspace(services, "viewer");
  const { team } = teamOf(owner, "owner", { relayUrl: `http://127.0.0.1:${await closedPort()}` });
  expect(await rejectionOf(team.inviteTeamMember("someone@example.com", "viewer"))).toEqual(
    new Error(""),
  );
});
