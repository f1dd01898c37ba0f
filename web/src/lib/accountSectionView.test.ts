import { describe, expect, it } from "vitest";
import type { OrganisationMembership } from "../stores/accountClient";
import type { AccountSession } from "../stores/accountSession";
import { accountSectionView } from "./accountSectionView";
import type { AccountMode } from "./useAccount";
import type { WorkspaceRole } from "./workspaceRoles";

const own: OrganisationMembership = {
  organisationId: "org-own",
  organisationName: "My workspace",
  role: "owner",
};
const team: OrganisationMembership = {
  organisationId: "org-team",
  organisationName: "Grace Team",
  role: "planner",
};

function session(role: WorkspaceRole | undefined): AccountSession {
  return {
    accessToken: "access",
    refreshToken: "refresh",
    expiresAt: 0,
    email: "media@example.org",
    organisationName: "Grace Team",
    organisationId: "org-team",
    ...(role === undefined ? {} : { role }),
  };
}

const twoChoices = {
  value: "org-team",
  options: [
    { value: "org-own", label: "My workspace — owner" },
    { value: "org-team", label: "Grace Team — planner" },
  ],
};
const SIGNED_IN_NOTE = "Pause cloud features without changing your saved local data.";
const PAUSED_NOTE = "Cloud features are paused. All local tools remain available.";

describe("the account section", () => {
  it("without a stored session is the card, whatever the mode", () => {
    for (const mode of ["guest", "authenticated"] as const) {
      expect(accountSectionView(null, mode, [own, team])).toEqual({ kind: "no-session" });
    }
  });

  it.each<
    [
      string,
      WorkspaceRole | undefined,
      AccountMode,
      OrganisationMembership[],
      {
        badge: string;
        roleText: string;
        canRename: boolean;
        picker: typeof twoChoices | null;
        buttons: string;
        note: string;
      },
    ]
  >([
    [
      "owner, two workspaces",
      "owner",
      "authenticated",
      [own, team],
      {
        badge: "Signed in",
        roleText: "owner",
        canRename: true,
        picker: twoChoices,
        buttons: "signed-in",
        note: SIGNED_IN_NOTE,
      },
    ],
    [
      "admin, one workspace",
      "admin",
      "authenticated",
      [team],
      {
        badge: "Signed in",
        roleText: "admin",
        canRename: true,
        picker: null,
        buttons: "signed-in",
        note: SIGNED_IN_NOTE,
      },
    ],
    [
      "planner, two workspaces",
      "planner",
      "authenticated",
      [own, team],
      {
        badge: "Signed in",
        roleText: "planner",
        canRename: false,
        picker: twoChoices,
        buttons: "signed-in",
        note: SIGNED_IN_NOTE,
      },
    ],
    [
      "no role, no workspaces",
      undefined,
      "authenticated",
      [],
      {
        badge: "Signed in",
        roleText: "Access not verified",
        canRename: false,
        picker: null,
        buttons: "signed-in",
        note: SIGNED_IN_NOTE,
      },
    ],
    [
      "guest owner, two workspaces remembered",
      "owner",
      "guest",
      [own, team],
      {
        badge: "Cloud paused",
        roleText: "owner",
        canRename: false,
        picker: null,
        buttons: "reconnect",
        note: PAUSED_NOTE,
      },
    ],
    [
      "guest viewer, one workspace",
      "viewer",
      "guest",
      [team],
      {
        badge: "Cloud paused",
        roleText: "viewer",
        canRename: false,
        picker: null,
        buttons: "reconnect",
        note: PAUSED_NOTE,
      },
    ],
  ])("with a stored session: %s", (_case, role, mode, memberships, expected) => {
    expect(accountSectionView(session(role), mode, memberships)).toEqual({
      kind: "session",
      email: "media@example.org",
      organisationName: "Grace Team",
      ...expected,
    });
  });
});
