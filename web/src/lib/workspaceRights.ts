// Who may see and change programmes shared with a workspace. Read straight from the stored
// account session and this window's guest flag, without contacting the account service.
import { readAccountSession, type AccountSession } from "../stores/accountSession";
import { isGuestSession } from "./guestSession";
import { canEditSyncedProgrammes } from "./workspaceRoles";

// The stored session this window works with: none for a guest.
function workingSession(): AccountSession | null {
  if (typeof window === "undefined" || isGuestSession()) return null;
  return readAccountSession();
}

// The workspace this window works in: the stored session's, unless the window is a guest.
export function activeWorkspaceId(): string | null {
  return workingSession()?.organisationId ?? null;
}

// The stored session's role in the workspace a programme is shared with, or undefined.
function roleFor(programme: { syncOrganisationId?: string }) {
  const session = workingSession();
  return session !== null && session.organisationId === programme.syncOrganisationId
    ? session.role
    : undefined;
}

// Editing a programme shared with a workspace needs an editing role in that workspace.
export function canEditProgramme(programme: { syncOrganisationId?: string }): boolean {
  if (programme.syncOrganisationId === undefined) return true;
  return canEditSyncedProgrammes(roleFor(programme));
}

// Running a shared programme live needs any role but viewer in its workspace.
export function canRunProgramme(programme: { syncOrganisationId?: string }): boolean {
  if (programme.syncOrganisationId === undefined) return true;
  const role = roleFor(programme);
  return role !== undefined && role !== "viewer";
}
