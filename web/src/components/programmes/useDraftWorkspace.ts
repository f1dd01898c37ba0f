// The workspace new drafts from the New Programme menu join: the signed-in account's, when its
// role may edit shared programmes; otherwise none, and the draft stays on this device.
import { useMemo } from "react";
import { canEditSyncedProgrammes, readStoredWorkspace } from "../../lib/workspaceRights";
import { useShellAccount } from "../shell/places";

export function useDraftWorkspace(): string | undefined {
  const mode = useShellAccount().mode;
  return useMemo(() => {
    if (mode !== "authenticated") return undefined;
    const workspace = readStoredWorkspace();
    if (workspace?.organisationId === undefined || !canEditSyncedProgrammes(workspace.role)) {
      return undefined;
    }
    return workspace.organisationId;
  }, [mode]);
}
