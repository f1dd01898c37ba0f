// The team section of the settings page: the list of the active workspace, the invite form,
// the entry awaiting removal, the section's lines and its one busy mark. Loads may overlap the
// actions; the last list to arrive is the one shown.
import { useCallback, useEffect, useRef, useState } from "react";
import type { AccountSession } from "../stores/accountSession";
import { isPendingEntry, teamClient, type TeamClient, type TeamEntry } from "./team";
import { foldedEmail } from "./emailAddress";
import { DEFAULT_INVITATION_ROLE } from "./teamControls";
import {
  inviteResult,
  listFailureText,
  removalResult,
  roleChangeResult,
  type TeamActionResult,
} from "./teamResults";
import type { AccountMode } from "./useAccount";
import type { WorkspaceRole } from "./workspaceRoles";

// What an action gives once it settles; a failure that is no value still counts as one.
async function settled(
  action: Promise<void>,
  resultOf: (failure?: unknown) => TeamActionResult,
): Promise<TeamActionResult> {
  try {
    await action;
    return resultOf();
  } catch (failure) {
    return resultOf(failure ?? new Error(""));
  }
}

export const isTeamShown = (session: AccountSession | null, mode: AccountMode): boolean =>
  session !== null && mode !== "guest";

export function useTeamSection(
  session: AccountSession | null,
  mode: AccountMode,
  client: TeamClient = teamClient,
) {
  const shown = isTeamShown(session, mode);
  const workspaceId = session?.organisationId;
  const [entries, setEntries] = useState<TeamEntry[]>([]);
  const [loads, setLoads] = useState(0);
  const [busy, setBusy] = useState(false);
  const busyNow = useRef(false);
  const [notice, setNotice] = useState("");
  const [error, setError] = useState("");
  const [inviteEmail, setInviteEmail] = useState("");
  const [inviteRole, setInviteRole] = useState<WorkspaceRole>(DEFAULT_INVITATION_ROLE);
  const [removing, setRemoving] = useState<TeamEntry | null>(null);

  // A reload after an action keeps that action's lines.
  const load = useCallback(
    async (clearLines: boolean) => {
      if (clearLines) {
        setNotice("");
        setError("");
      }
      setLoads((count) => count + 1);
      try {
        setEntries(await client.listTeam());
      } catch (failure) {
        setError(listFailureText(failure));
      } finally {
        setLoads((count) => count - 1);
      }
    },
    [client],
  );

  useEffect(() => {
    if (shown && workspaceId !== undefined) void load(true);
  }, [shown, workspaceId, mode, load]);

  async function act(work: () => Promise<TeamActionResult>): Promise<void> {
    if (busyNow.current) return;
    busyNow.current = true;
    setBusy(true);
    setNotice("");
    setError("");
    try {
      const result = await work();
      setNotice(result.notice);
      setError(result.error);
      if (result.reload) void load(false);
    } finally {
      busyNow.current = false;
      setBusy(false);
    }
  }

  function invite() {
    const email = foldedEmail(inviteEmail);
    if (email === "") return;
    void act(async () => {
      const result = await settled(client.inviteTeamMember(email, inviteRole), (failure) =>
        inviteResult(email, failure),
      );
      if (result.error === "") setInviteEmail("");
      return result;
    });
  }

  // A pending entry has no member to change yet: its invitation goes out again with the role.
  function changeRole(entry: TeamEntry, role: WorkspaceRole) {
    const pending = isPendingEntry(entry);
    void act(() =>
      settled(
        pending || entry.userId === null
          ? client.inviteTeamMember(entry.email, role)
          : client.changeMemberRole(entry.userId, role),
        (failure) => roleChangeResult(entry.email, role, pending, failure),
      ),
    );
  }

  function confirmRemoval() {
    const entry = removing;
    setRemoving(null);
    if (entry === null) return;
    void act(() =>
      settled(client.removeTeamEntry(entry), (failure) =>
        removalResult(isPendingEntry(entry), failure),
      ),
    );
  }

  return {
    shown,
    entries,
    loading: loads > 0,
    busy,
    notice,
    error,
    inviteEmail,
    setInviteEmail,
    inviteRole,
    setInviteRole,
    removing,
    refresh: () => void load(true),
    invite,
    changeRole,
    askRemoval: setRemoving,
    cancelRemoval: () => setRemoving(null),
    confirmRemoval,
  };
}
