// Who may see and change programmes shared with a workspace. Read straight from the stored
// account session and this window's guest flag, without contacting the account service.
import { parseJson, readLocal } from "./storage";

export const ACCOUNT_SESSION_KEY = "koravent.account.session.v1";
export const GUEST_SESSION_KEY = "koravent.account.guest-session";

export const workspaceRoles = ["owner", "admin", "planner", "operator", "viewer"] as const;
export type WorkspaceRole = (typeof workspaceRoles)[number];

// The part of the stored account session that the workspace rules read.
export interface StoredWorkspace {
  organisationId?: string;
  role?: WorkspaceRole;
}

const isFilledText = (value: unknown): value is string => typeof value === "string" && value !== "";

// The stored session's workspace, or null when no session is stored (one without both tokens
// and an e-mail address counts as none).
export function readStoredWorkspace(): StoredWorkspace | null {
  const stored = parseJson(readLocal(ACCOUNT_SESSION_KEY));
  if (typeof stored !== "object" || stored === null) return null;
  const session = stored as Record<string, unknown>;
  if (![session.accessToken, session.refreshToken, session.email].every(isFilledText)) {
    return null;
  }
  const workspace: StoredWorkspace = {};
  if (isFilledText(session.organisationId)) workspace.organisationId = session.organisationId;
  if (workspaceRoles.includes(session.role as WorkspaceRole)) {
    workspace.role = session.role as WorkspaceRole;
  }
  return workspace;
}

// Session storage that cannot be read counts as no guest flag.
export function isGuestSession(): boolean {
  try {
    return (
      typeof window !== "undefined" && window.sessionStorage.getItem(GUEST_SESSION_KEY) === "true"
    );
  } catch {
    return false;
  }
}

export function canEditSyncedProgrammes(role: WorkspaceRole | undefined): boolean {
  return role === "owner" || role === "admin" || role === "planner";
}

export function isVisibleInWorkspace(
  syncOrganisationId: string | undefined,
  activeWorkspaceId: string | null,
): boolean {
  if (syncOrganisationId === undefined) return true;
  return activeWorkspaceId !== null && activeWorkspaceId === syncOrganisationId;
}

// The workspace this window works in: the stored session's, unless the window is a guest.
export function activeWorkspaceId(): string | null {
  if (isGuestSession()) return null;
  return readStoredWorkspace()?.organisationId ?? null;
}

// Editing a programme shared with a workspace needs an editing role in that workspace.
export function canEditProgramme(programme: { syncOrganisationId?: string }): boolean {
  if (programme.syncOrganisationId === undefined) return true;
  if (typeof window === "undefined" || isGuestSession()) return false;
  const workspace = readStoredWorkspace();
  return (
    workspace !== null &&
    workspace.organisationId === programme.syncOrganisationId &&
    canEditSyncedProgrammes(workspace.role)
  );
}

// Running a shared programme live needs any role but viewer in its workspace.
export function canRunProgramme(programme: { syncOrganisationId?: string }): boolean {
  if (programme.syncOrganisationId === undefined) return true;
  if (typeof window === "undefined" || isGuestSession()) return false;
  const workspace = readStoredWorkspace();
  return (
    workspace !== null &&
    workspace.organisationId === programme.syncOrganisationId &&
    workspace.role !== undefined &&
    workspace.role !== "viewer"
  );
}
