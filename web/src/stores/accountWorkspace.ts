// The workspace (organisation) an account works in and its role there, asked of the service
// after every sign-in and verification. Failures here are absorbed: the account stays signed
// in, at worst without a workspace or role.
import { workspaceRoles, type WorkspaceRole } from "../lib/workspaceRoles";
import type { AccountSession } from "./accountSession";
import { fieldOf, textOf, type AccountService, type ServiceAnswer } from "./accountService";

export interface OrganisationMembership {
  organisationId: string;
  organisationName: string;
  role: WorkspaceRole;
}

export const roleOf = (value: unknown): WorkspaceRole | undefined =>
  workspaceRoles.includes(value as WorkspaceRole) ? (value as WorkspaceRole) : undefined;

const trimmedText = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

// A row of list_my_organisations; rows without an id or a known role are skipped.
function membershipFrom(row: unknown): OrganisationMembership | null {
  const organisationId = textOf(fieldOf(row, "organisation_id"));
  const role = roleOf(fieldOf(row, "role"));
  if (organisationId === undefined || role === undefined) return null;
  const name = fieldOf(row, "organisation_name");
  return { organisationId, organisationName: typeof name === "string" ? name : "", role };
}

export function membershipsOf(answer: ServiceAnswer): OrganisationMembership[] {
  if (!answer.ok || !Array.isArray(answer.body)) return [];
  return answer.body.map(membershipFrom).filter((row) => row !== null);
}

export const askMemberships = (service: AccountService, accessToken: string) =>
  service({ method: "POST", path: "/rest/v1/rpc/list_my_organisations", body: {}, accessToken });

// A call whose network failed counts as a refused one here.
async function answerOrNone(call: Promise<ServiceAnswer>): Promise<ServiceAnswer | null> {
  try {
    return await call;
  } catch {
    return null;
  }
}

function withoutWorkspace(session: AccountSession, userId: string): AccountSession {
  const { organisationId: _id, role: _role, ...rest } = session;
  return { ...rest, userId };
}

// The joined workspace's name: an object, or a list whose first element counts.
function joinedName(joined: unknown): string {
  return trimmedText(fieldOf(Array.isArray(joined) ? joined[0] : joined, "name"));
}

// The session with the account's workspace and role; the first of three ways that yields one
// wins: the memberships (keeping the active one), a personal workspace ensured, the
// membership row.
export async function resolveWorkspace(
  service: AccountService,
  session: AccountSession,
  user: unknown,
): Promise<AccountSession> {
  const userId = textOf(fieldOf(user, "id"));
  if (userId === undefined) return session;
  const { accessToken } = session;

  const listed = await answerOrNone(askMemberships(service, accessToken));
  const rows = listed === null ? [] : membershipsOf(listed);
  const active = rows.find((row) => row.organisationId === session.organisationId) ?? rows[0];
  if (active !== undefined) return { ...session, userId, ...active };

  const requestedName =
    trimmedText(fieldOf(fieldOf(user, "user_metadata"), "organisation_name")) ||
    session.organisationName.trim() ||
    null;
  const ensured = await answerOrNone(
    service({
      method: "POST",
      path: "/rest/v1/rpc/ensure_my_organisation",
      body: { requested_name: requestedName },
      accessToken,
    }),
  );
  const first: unknown = ensured?.ok && Array.isArray(ensured.body) ? ensured.body[0] : undefined;
  const ensuredId = textOf(fieldOf(first, "organisation_id"));
  const ensuredRole = roleOf(fieldOf(first, "role"));
  if (ensuredId !== undefined && ensuredRole !== undefined) {
    return {
      ...session,
      userId,
      organisationId: ensuredId,
      role: ensuredRole,
      organisationName:
        trimmedText(fieldOf(first, "organisation_name")) || session.organisationName,
    };
  }

  const found = await answerOrNone(
    service({
      method: "GET",
      path: "/rest/v1/organisation_members",
      query: {
        select: "organisation_id,role,organisations(name)",
        user_id: `eq.${userId}`,
        limit: "1",
      },
      headers: { accept: "application/json" },
      accessToken,
    }),
  );
  const row: unknown = found?.ok && Array.isArray(found.body) ? found.body[0] : undefined;
  const rowId = textOf(fieldOf(row, "organisation_id"));
  const rowRole = roleOf(fieldOf(row, "role"));
  if (rowId === undefined || rowRole === undefined) return withoutWorkspace(session, userId);
  return {
    ...session,
    userId,
    organisationId: rowId,
    role: rowRole,
    organisationName: joinedName(fieldOf(row, "organisations")) || session.organisationName,
  };
}
