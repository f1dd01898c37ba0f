// Invitations waiting for the signed-in e-mail address: listing them and accepting one, which
// makes the joined workspace the active one. The factory takes the service and the account
// client's steps, so tests drive it against the real service; the module's own instance uses
// the build settings and this window.
import {
  getValidSession,
  listOrganisations,
  switchOrganisation,
  type OrganisationMembership,
} from "../stores/accountClient";
import type { AccountSession } from "../stores/accountSession";
import {
  createAccountService,
  fieldOf,
  textOf,
  type AccountService,
} from "../stores/accountService";
import { accountConfig } from "./accountConfig";

export interface PendingInvitation {
  id: string;
  organisationName: string;
  role: string;
  // As the service gives it: an ISO 8601 instant.
  expiresAt: string;
}

export interface InvitationsDeps {
  service: AccountService;
  getValidSession(): Promise<AccountSession | null>;
  listOrganisations(): Promise<OrganisationMembership[]>;
  switchOrganisation(membership: OrganisationMembership): Promise<unknown>;
}

export const INVITATIONS_FAILED =
  "Invitations could not be loaded or accepted. Check your connection and try again.";

const textField = (row: unknown, name: string): string => {
  const value = fieldOf(row, name);
  return typeof value === "string" ? value : "";
};

// Rows without an id cannot be accepted, so they are not shown.
function invitationFrom(row: unknown): PendingInvitation | null {
  const id = textOf(fieldOf(row, "id"));
  if (id === undefined) return null;
  return {
    id,
    organisationName: textField(row, "organisation_name"),
    role: textField(row, "role"),
    expiresAt: textField(row, "expires_at"),
  };
}

export function createInvitations(deps: InvitationsDeps) {
  async function callProcedure(name: string, body: unknown): Promise<unknown> {
    const session = await deps.getValidSession();
    if (session === null) throw new Error("Sign in to view invitations.");
    const answer = await deps.service({
      method: "POST",
      path: `/rest/v1/rpc/${name}`,
      body,
      accessToken: session.accessToken,
    });
    if (!answer.ok) throw new Error(INVITATIONS_FAILED);
    return answer.body;
  }

  async function listPendingInvitations(): Promise<PendingInvitation[]> {
    const rows = await callProcedure("list_my_pending_invitations", {});
    if (!Array.isArray(rows)) throw new Error(INVITATIONS_FAILED);
    return rows.map(invitationFrom).filter((invitation) => invitation !== null);
  }

  // Accepts the invitation and switches to the joined workspace when the account's memberships
  // list it; gives the joined workspace's id. The caller reloads the page afterwards.
  async function acceptInvitation(invitationId: string): Promise<string> {
    const joined = textOf(
      await callProcedure("accept_organisation_invitation", { invitation_id: invitationId }),
    );
    if (joined === undefined) throw new Error(INVITATIONS_FAILED);
    const memberships = await deps.listOrganisations();
    const membership = memberships.find((row) => row.organisationId === joined);
    if (membership !== undefined) await deps.switchOrganisation(membership);
    return joined;
  }

  return { listPendingInvitations, acceptInvitation };
}

// "Invited as <role> · expires <date>", the date in this computer's own way of writing one.
export function invitationTerms(invitation: PendingInvitation, locale?: string): string {
  const expires = new Date(invitation.expiresAt);
  const date = Number.isNaN(expires.getTime())
    ? invitation.expiresAt
    : expires.toLocaleDateString(locale);
  return `Invited as ${invitation.role} · expires ${date}`;
}

export const { listPendingInvitations, acceptInvitation } = createInvitations({
  service: createAccountService({
    fetch: (input, init) => window.fetch(input, init),
    config: accountConfig,
  }),
  getValidSession,
  listOrganisations,
  switchOrganisation,
});
