import { beforeEach, describe, expect, it } from "vitest";
import { setGuest, storeAccount } from "../test/account";
import { activeWorkspaceId, canEditProgramme, canRunProgramme } from "./workspaceRights";
import { isVisibleInWorkspace, type WorkspaceRole } from "./workspaceRoles";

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
