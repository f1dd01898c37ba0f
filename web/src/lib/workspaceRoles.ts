// The roles an account can hold in a workspace, and the two rules other features apply.
export const workspaceRoles = ["owner", "admin", "planner", "operator", "viewer"] as const;
export type WorkspaceRole = (typeof workspaceRoles)[number];

export const roleDescriptions: Record<WorkspaceRole, string> = {
  owner: "Full control, including administrators.",
  admin: "Manages people, settings and event data.",
  planner: "Creates and edits synced programmes.",
  operator: "Runs live events and collaboration rooms.",
  viewer: "Views shared programmes and team information.",
};

export function canEditSyncedProgrammes(role: WorkspaceRole | undefined): boolean {
  return role === "owner" || role === "admin" || role === "planner";
}

// A guest has no active workspace, so it sees only programmes that are not synced.
export function isVisibleInWorkspace(
  syncOrganisationId: string | undefined,
  activeWorkspaceId: string | null,
): boolean {
  if (syncOrganisationId === undefined) return true;
  return activeWorkspaceId !== null && activeWorkspaceId === syncOrganisationId;
}
