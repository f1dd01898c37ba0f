import { beforeEach, describe, expect, it } from "vitest";
import {
  accountsPublicKey,
  addMembership,
  setRole,
  sharedServices,
  signUpAccount,
  type TestAccount,
} from "../../../e2e/lib/accountServices.mjs";
import { setGuest, storeAccount } from "../test/account";
import { activeWorkspaceId, canEditProgramme, canRunProgramme } from "./workspaceRights";
import {
  canEditSyncedProgrammes,
  isVisibleInWorkspace,
  type WorkspaceRole,
} from "./workspaceRoles";

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

type Account = { workspace?: string; role?: WorkspaceRole } | "none" | "broken";

function arrange(account: Account, guest: boolean) {
  if (account === "broken") localStorage.setItem("koravent.account.session.v1", "{not json");
  else if (account !== "none") storeAccount(account.workspace, account.role);
  setGuest(guest);
}

const synced = { syncOrganisationId: "org-a" };

describe("rights on a programme synced to workspace A", () => {
  it.each<[string, Account, boolean, boolean, boolean]>([
    ["owner of A", { workspace: "org-a", role: "owner" }, false, true, true],
    ["admin of A", { workspace: "org-a", role: "admin" }, false, true, true],
    ["planner of A", { workspace: "org-a", role: "planner" }, false, true, true],
    ["operator of A", { workspace: "org-a", role: "operator" }, false, false, true],
    ["viewer of A", { workspace: "org-a", role: "viewer" }, false, false, false],
    ["member of A without a role", { workspace: "org-a" }, false, false, false],
    ["owner of B", { workspace: "org-b", role: "owner" }, false, false, false],
    ["owner of A in guest mode", { workspace: "org-a", role: "owner" }, true, false, false],
    ["no stored account", "none", false, false, false],
    ["an unreadable stored account", "broken", false, false, false],
  ])("%s: edit %s, run %s", (_who, account, guest, mayEdit, mayRun) => {
    arrange(account, guest);
    expect(canEditProgramme(synced)).toBe(mayEdit);
    expect(canRunProgramme(synced)).toBe(mayRun);
  });

  it("never restricts a programme of this computer alone", () => {
    arrange("none", true);
    expect(canEditProgramme({})).toBe(true);
    expect(canRunProgramme({})).toBe(true);
  });
});

describe("visibility", () => {
  it.each<[string, Account, boolean, string | null]>([
    ["signed in to A", { workspace: "org-a", role: "viewer" }, false, "org-a"],
    ["signed in to B", { workspace: "org-b", role: "owner" }, false, "org-b"],
    ["a guest remembering A", { workspace: "org-a", role: "owner" }, true, null],
    ["signed out", "none", false, null],
  ])("%s works in workspace %s", (_who, account, guest, workspace) => {
    arrange(account, guest);
    expect(activeWorkspaceId()).toBe(workspace);
  });

  it.each([
    [undefined, null, true],
    [undefined, "org-a", true],
    ["org-a", "org-a", true],
    ["org-a", "org-b", false],
    ["org-a", null, false],
  ])("a programme synced to %s in workspace %s is visible: %s", (synced, active, visible) => {
    expect(isVisibleInWorkspace(synced, active)).toBe(visible);
  });
});

describe("the account service holds the same editing rule", () => {
  // An upload as the cloud programme sync sends it, with the member's own token.
  async function upload(services: { accounts: string }, member: TestAccount, workspace: string) {
    const row = {
      organisation_id: workspace,
      created_by: member.userId,
      client_id: `prg-${crypto.randomUUID()}`,
      name: "Sunday",
      event_date: "2030-03-17",
      start_time: "10:30",
      status: "ready",
      items: [{ id: "itm-1", title: "Welcome", durationSeconds: 300 }],
      auto_start: false,
      auto_stop: false,
      client_created_at: 1000,
      client_updated_at: 1000,
    };
    const answer = await fetch(
      `${services.accounts}/rest/v1/programmes?on_conflict=organisation_id%2Cclient_id`,
      {
        method: "POST",
        headers: {
          apikey: accountsPublicKey(),
          authorization: `Bearer ${member.accessToken}`,
          "content-type": "application/json",
          prefer: "resolution=merge-duplicates,return=minimal",
        },
        body: JSON.stringify([row]),
      },
    );
    return answer.ok;
  }

  it("refuses a viewer's upload and takes a planner's", async () => {
    const services = sharedServices();
    const owner = await signUpAccount(services);
    const member = await signUpAccount(services, { ensureWorkspace: false });
    const workspace = owner.organisationId as string;
    await addMembership(services, {
      organisationId: workspace,
      email: member.email,
      role: "viewer",
    });
    const accepted: [WorkspaceRole, boolean][] = [];
    for (const role of ["viewer", "operator", "planner"] as const) {
      await setRole(services, { organisationId: workspace, email: member.email, role });
      accepted.push([role, await upload(services, member, workspace)]);
    }
    expect(accepted).toEqual([
      ["viewer", false],
      ["operator", false],
      ["planner", true],
    ]);
    expect(accepted.every(([role, ok]) => ok === canEditSyncedProgrammes(role))).toBe(true);
  });
});
