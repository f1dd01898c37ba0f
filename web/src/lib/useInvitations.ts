// The settings page's invitations: loaded whenever the window becomes signed in and on request,
// and accepted one at a time, after which the page loads again in the joined workspace.
import { useCallback, useEffect, useRef, useState } from "react";
import { shownFailure } from "./failureText";
import { acceptInvitation, listPendingInvitations, type PendingInvitation } from "./invitations";
import type { AccountMode } from "./useAccount";

export interface InvitationsState {
  invitations: PendingInvitation[];
  loading: boolean;
  // The id of the invitation being accepted.
  accepting: string | null;
  error: string | null;
}

export function useInvitations(mode: AccountMode) {
  const [state, setState] = useState<InvitationsState>({
    invitations: [],
    loading: mode === "authenticated",
    accepting: null,
    error: null,
  });
  // Loads may overlap: only the latest one's answer is shown, and none after unmounting.
  const latestLoad = useRef(0);
  useEffect(() => () => void (latestLoad.current += 1), []);

  const load = useCallback(async () => {
    const load = ++latestLoad.current;
    setState((current) => ({ ...current, loading: true, error: null }));
    try {
      const invitations = await listPendingInvitations();
      if (load === latestLoad.current) {
        setState((current) => ({ ...current, invitations, loading: false }));
      }
    } catch (failure) {
      if (load === latestLoad.current) {
        const error = shownFailure(failure, "Cloud access unavailable.");
        setState((current) => ({ ...current, loading: false, error }));
      }
    }
  }, []);

  useEffect(() => {
    if (mode === "authenticated") void load();
  }, [mode, load]);

  const accept = useCallback(async (invitation: PendingInvitation) => {
    setState((current) => ({ ...current, accepting: invitation.id, error: null }));
    try {
      await acceptInvitation(invitation.id);
      window.location.reload();
    } catch (failure) {
      const error = shownFailure(failure, "Invitation unavailable.");
      setState((current) => ({ ...current, accepting: null, error }));
    }
  }, []);

  return { ...state, load, accept };
}
