// The team of the active workspace: listed, changed and trimmed through the account service's
// procedures, and invitations sent through the relay, which mails them. Every call first gets a
// valid session. A call that gets no answer fails with an empty message, so the settings page
// shows its own sentence rather than the browser's.
import { getValidSession } from "../stores/accountClient";
import type { AccountSession } from "../stores/accountSession";
import {
  createAccountService,
  fieldOf,
  sendJson,
  textOf,
  type ServiceAnswer,
} from "../stores/accountService";
import { roleOf } from "../stores/accountWorkspace";
import { accountConfig, isAccountServiceConfigured, type AccountConfig } from "./accountConfig";
import { defaultRelayUrl } from "./room";
import type { WorkspaceRole } from "./workspaceRoles";

export interface TeamEntry {
  // None for an invitation not yet accepted.
  userId: string | null;
  email: string;
  role: WorkspaceRole;
  // "pending" for an invitation not yet accepted.
  status: string;
  invitationId: string | null;
  createdAt: string;
}

export const isPendingEntry = (entry: TeamEntry): boolean => entry.status === "pending";

export interface TeamDeps {
  fetch: typeof fetch;
  config: Pick<AccountConfig, "serviceUrl" | "publicKey">;
  // The relay's base address; one trailing "/" is dropped.
  relayUrl: string;
  // Refreshed and confirmed with the service; the clock is the account client's.
  getValidSession(): Promise<AccountSession | null>;
}

const PROCEDURE_FAILED = "The team could not be updated. Please try again.";
const INVITATION_FAILED = "The invitation email could not be sent.";
const SIGN_IN_TO_MANAGE = "Sign in to manage your team.";

type WorkspaceSession = AccountSession & { organisationId: string };

// The refused answer's own message, else the operation's sentence.
const refusedWith = (answer: ServiceAnswer, fallback: string): Error =>
  new Error(textOf(fieldOf(answer.body, "message")) ?? fallback);

function teamEntryOf(row: unknown): TeamEntry | null {
  const email = textOf(fieldOf(row, "email"));
  const role = roleOf(fieldOf(row, "role"));
  if (email === undefined || role === undefined) return null;
  return {
    userId: textOf(fieldOf(row, "user_id")) ?? null,
    email,
    role,
    status: textOf(fieldOf(row, "status")) ?? "",
    invitationId: textOf(fieldOf(row, "invitation_id")) ?? null,
    createdAt: textOf(fieldOf(row, "created_at")) ?? "",
  };
}

export function createTeamClient(deps: TeamDeps) {
  const service = createAccountService({ fetch: deps.fetch, config: deps.config });
  const relayUrl = deps.relayUrl.endsWith("/") ? deps.relayUrl.slice(0, -1) : deps.relayUrl;

  // A valid session with a workspace, or the operation's sign-in sentence.
  async function workspaceSession(signInText: string): Promise<WorkspaceSession> {
    const session = await deps.getValidSession();
    if (session?.organisationId === undefined) throw new Error(signInText);
    return session as WorkspaceSession;
  }

  // One procedure of the account service for the session's workspace: nothing for 204, else
  // the answer's JSON.
  async function callProcedure(
    session: AccountSession,
    name: string,
    body: Record<string, unknown>,
  ): Promise<unknown> {
    if (!isAccountServiceConfigured(deps.config) || session.organisationId === undefined) {
      throw new Error(SIGN_IN_TO_MANAGE);
    }
    const answer = await service({
      method: "POST",
      path: `/rest/v1/rpc/${name}`,
      body,
      accessToken: session.accessToken,
    });
    if (!answer.ok) throw refusedWith(answer, PROCEDURE_FAILED);
    return answer.status === 204 ? undefined : answer.body;
  }

  async function listTeam(): Promise<TeamEntry[]> {
    const session = await workspaceSession("Sign in to view your team.");
    const rows = await callProcedure(session, "list_organisation_team", {
      target_organisation: session.organisationId,
    });
    return Array.isArray(rows) ? rows.map(teamEntryOf).filter((entry) => entry !== null) : [];
  }

  // Through the relay, which saves the invitation with the account's own rights and mails it.
  async function inviteTeamMember(email: string, role: WorkspaceRole): Promise<void> {
    const session = await workspaceSession("Sign in to invite someone.");
    const answer = await sendJson(deps.fetch, `${relayUrl}/v1/team/invitations`, {
      method: "POST",
      headers: {
        authorization: `Bearer ${session.accessToken}`,
        "content-type": "application/json",
      },
      body: { organisationId: session.organisationId, email, role },
    });
    if (!answer.ok) throw refusedWith(answer, INVITATION_FAILED);
  }

  async function changeMemberRole(userId: string, role: WorkspaceRole): Promise<void> {
    const session = await workspaceSession("Sign in to update your team.");
    await callProcedure(session, "update_organisation_member_role", {
      target_organisation: session.organisationId,
      target_user: userId,
      next_role: role,
    });
  }

  async function removeTeamEntry(entry: TeamEntry): Promise<void> {
    const session = await workspaceSession("Sign in to update your team.");
    await callProcedure(session, "remove_organisation_team_entry", {
      target_organisation: session.organisationId,
      target_user: entry.userId,
      target_invitation: entry.invitationId,
    });
  }

  return { callProcedure, listTeam, inviteTeamMember, changeMemberRole, removeTeamEntry };
}

export type TeamClient = ReturnType<typeof createTeamClient>;

export const teamClient: TeamClient = createTeamClient({
  fetch: (input, init) => window.fetch(input, init),
  config: accountConfig,
  relayUrl: defaultRelayUrl,
  getValidSession,
});
