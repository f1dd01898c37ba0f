// What the settings page's account section shows for the stored session, the window's mode and
// the account's memberships: the card without a session, or the account with its workspace,
// role, picker and the buttons of the mode it is in.
import type { OrganisationMembership } from "../stores/accountClient";
import type { AccountSession } from "../stores/accountSession";
import type { AccountMode } from "./useAccount";

export interface OrganisationChoice {
  value: string;
  label: string;
}

export type AccountSectionView =
  | { kind: "no-session" }
  | {
      kind: "session";
      badge: "Signed in" | "Cloud paused";
      email: string;
      organisationName: string;
      // The role, or "Access not verified" without one.
      roleText: string;
      canRename: boolean;
      // The "Active organisation" picker, or null when there is nothing to choose.
      picker: { value: string; options: OrganisationChoice[] } | null;
      // "reconnect": "Sign in to reconnect"; "signed-in": "Use local tools only" and "Sign out".
      buttons: "reconnect" | "signed-in";
      note: string;
    };

export const NO_SESSION_TEXT =
  "All local tools are available without an account, including rooms, quiz and reports. Sign in for cloud sync, internet displays, collaboration and teams.";

export function accountSectionView(
  session: AccountSession | null,
  mode: AccountMode,
  memberships: readonly OrganisationMembership[],
): AccountSectionView {
  if (session === null) return { kind: "no-session" };
  const guest = mode === "guest";
  const picker =
    !guest && memberships.length > 1
      ? {
          value: session.organisationId ?? "",
          options: memberships.map((membership) => ({
            value: membership.organisationId,
            label: `${membership.organisationName} — ${membership.role}`,
          })),
        }
      : null;
  return {
    kind: "session",
    badge: guest ? "Cloud paused" : "Signed in",
    email: session.email,
    organisationName: session.organisationName,
    roleText: session.role ?? "Access not verified",
    canRename: !guest && (session.role === "owner" || session.role === "admin"),
    picker,
    buttons: guest ? "reconnect" : "signed-in",
    note: guest
      ? "Cloud features are paused. All local tools remain available."
      : "Pause cloud features without changing your saved local data.",
  };
}
