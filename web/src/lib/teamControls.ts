// Who may change which entry of the team, as the settings page draws it. The service enforces
// the same rules; these only keep the page from offering what it would refuse.
import type { TeamEntry } from "./team";
import type { WorkspaceRole } from "./workspaceRoles";

// The signed-in account as the team list sees it.
export interface TeamViewer {
  userId?: string;
  email: string;
  role?: WorkspaceRole;
}

export const DEFAULT_INVITATION_ROLE: WorkspaceRole = "operator";

export const managesTeam = (role: WorkspaceRole | undefined): boolean =>
  role === "owner" || role === "admin";

// The roles this account may hand out; only an owner makes administrators.
export function grantableRoles(role: WorkspaceRole | undefined): WorkspaceRole[] {
  if (!managesTeam(role)) return [];
  const others: WorkspaceRole[] = ["planner", "operator", "viewer"];
  return role === "owner" ? ["admin", ...others] : others;
}

export const isOwnEntry = (entry: TeamEntry, viewer: TeamViewer): boolean =>
  (entry.userId !== null && entry.userId === viewer.userId) ||
  entry.email.toLowerCase() === viewer.email.toLowerCase();

// Nobody changes their own access or the owner's, and an admin leaves other admins alone.
export const isLockedEntry = (entry: TeamEntry, viewer: TeamViewer): boolean =>
  isOwnEntry(entry, viewer) ||
  entry.role === "owner" ||
  (viewer.role === "admin" && entry.role === "admin");

// What a row offers: a role picker with these choices (and a remove button), or the role as a
// badge.
export type EntryControl = { kind: "picker"; choices: WorkspaceRole[] } | { kind: "badge" };

export function entryControl(entry: TeamEntry, viewer: TeamViewer): EntryControl {
  if (!managesTeam(viewer.role) || isLockedEntry(entry, viewer)) return { kind: "badge" };
  return { kind: "picker", choices: grantableRoles(viewer.role) };
}
