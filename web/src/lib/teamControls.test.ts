// What each row of the team list offers, for every kind of signed-in account and row.
import { describe, expect, it } from "vitest";
import type { TeamEntry } from "./team";
import { entryControl, grantableRoles, isLockedEntry, type TeamViewer } from "./teamControls";
import type { WorkspaceRole } from "./workspaceRoles";

const ME = "user-me";

function entry(role: WorkspaceRole, kind: "own" | "member" | "pending"): TeamEntry {
  return {
    userId: kind === "pending" ? null : kind === "own" ? ME : "user-other",
    email: kind === "own" ? "me@example.com" : `${role}-${kind}@example.com`,
    role,
    status: kind === "pending" ? "pending" : "active",
    invitationId: kind === "pending" ? "invitation-1" : null,
    createdAt: "2026-12-17T04:00:00Z",
  };
}

const viewer = (role: WorkspaceRole | undefined): TeamViewer => ({
  userId: ME,
  email: "me@example.com",
  role,
});

const ALL = ["admin", "planner", "operator", "viewer"];
const NO_ADMIN = ["planner", "operator", "viewer"];

describe("a row of the team list", () => {
  it.each<
    [WorkspaceRole | undefined, WorkspaceRole, "own" | "member" | "pending", string[] | "badge"]
  >([
    ["owner", "owner", "own", "badge"],
    ["owner", "admin", "member", ALL],
    ["owner", "planner", "member", ALL],
    ["owner", "viewer", "pending", ALL],
    ["owner", "admin", "pending", ALL],
    ["admin", "owner", "member", "badge"],
    ["admin", "admin", "own", "badge"],
    ["admin", "admin", "member", "badge"],
    ["admin", "admin", "pending", "badge"],
    ["admin", "operator", "member", NO_ADMIN],
    ["admin", "viewer", "pending", NO_ADMIN],
    ["planner", "viewer", "member", "badge"],
    ["planner", "operator", "pending", "badge"],
    ["planner", "planner", "own", "badge"],
    ["operator", "viewer", "member", "badge"],
    ["viewer", "operator", "member", "badge"],
    [undefined, "planner", "member", "badge"],
  ])("signed in as %s, a %s row (%s): %j", (mine, role, kind, expected) => {
    const control = entryControl(entry(role, kind), viewer(mine));
    expect(control.kind === "picker" ? control.choices : control.kind).toEqual(expected);
  });

  it.each<[string, TeamEntry, boolean]>([
    ["the own row, matched by user id", entry("planner", "own"), true],
    [
      "the own row, matched by e-mail in any case",
      { ...entry("planner", "member"), email: "Me@Example.com" },
      true,
    ],
    ["another member's row", entry("planner", "member"), false],
  ])("for an owner, %s is locked: %s", (_case, row, locked) => {
    expect(isLockedEntry(row, viewer("owner"))).toBe(locked);
  });
});

describe("the invitation picker", () => {
  it.each<[WorkspaceRole | undefined, string[]]>([
    ["owner", ALL],
    ["admin", NO_ADMIN],
    ["planner", []],
    ["operator", []],
    ["viewer", []],
    [undefined, []],
  ])("offers %s these roles: %j", (mine, roles) => {
    expect(grantableRoles(mine)).toEqual(roles);
  });
});
