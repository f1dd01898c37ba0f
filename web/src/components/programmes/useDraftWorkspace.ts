// The workspace new drafts from the New Programme menu join: the signed-in account's, when its
// role may edit shared programmes; otherwise none, and the draft stays on this device.
import { canEditSyncedProgrammes } from "../../lib/workspaceRoles";
import { useAccountSession } from "../../stores/accountSession";
import { useAccount } from "../account/useAccount";

export function useDraftWorkspace(): string | undefined {
  const { mode } = useAccount();
  const session = useAccountSession();
  if (mode !== "authenticated" || !canEditSyncedProgrammes(session?.role)) return undefined;
  return session?.organisationId;
}
