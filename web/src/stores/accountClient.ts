// The account client: the web interface's only link to the account service. Signs in,
// creates accounts, asks for password resets, keeps the stored session valid and resolves the
// account's workspace. The factory takes the network, the clock and the window's place, so
// tests drive it exactly; the module's own client uses the build settings and this window.
import {
  accountConfig,
  isAccountServiceConfigured,
  type AccountConfig,
} from "../lib/accountConfig";
import {
  ACCOUNT_CHANGED_EVENT,
  raiseAccountChangeCounter,
  readAccountSession,
  writeAccountSession,
  type AccountSession,
} from "./accountSession";
import { createAccountService } from "./accountService";
import { createSignIn } from "./accountSignIn";
import { createSessionCheck } from "./accountValidation";
import { isAccountMainWindow, underRefreshLock } from "./accountWindow";
import { askMemberships, membershipsOf, type OrganisationMembership } from "./accountWorkspace";

export type { SignInRequest, SignUpRequest, SignUpResult } from "./accountSignIn";
export type { OrganisationMembership } from "./accountWorkspace";

export interface AccountClientDeps {
  fetch: typeof fetch;
  now(): number;
  config: AccountConfig;
  isMainWindow(): boolean;
  underRefreshLock<T>(work: () => Promise<T>): Promise<T>;
}

export const WORKSPACE_NAME_MIN = 2;
export const WORKSPACE_NAME_MAX = 120;

// A session whose role in its active workspace may rename it.
type RenamingSession = AccountSession & { organisationId: string };
const canRename = (session: AccountSession | null): session is RenamingSession =>
  session?.organisationId !== undefined && (session.role === "owner" || session.role === "admin");

export function createAccountClient(deps: AccountClientDeps) {
  const service = createAccountService({ fetch: deps.fetch, config: deps.config });
  const isAuthConfigured = () => isAccountServiceConfigured(deps.config);
  const signInActions = createSignIn({
    service,
    now: deps.now,
    isConfigured: isAuthConfigured,
    resetPasswordUrl: deps.config.resetPasswordUrl,
  });
  const getValidSession = createSessionCheck({
    service,
    now: deps.now,
    isConfigured: isAuthConfigured,
    isMainWindow: deps.isMainWindow,
    underRefreshLock: deps.underRefreshLock,
  });

  async function listOrganisations(): Promise<OrganisationMembership[]> {
    const session = readAccountSession();
    if (!isAuthConfigured() || session === null) return [];
    return membershipsOf(await askMemberships(service, session.accessToken));
  }

  // No event: the settings page reloads the page after a switch.
  async function switchOrganisation(membership: OrganisationMembership): Promise<AccountSession> {
    raiseAccountChangeCounter();
    const session = readAccountSession();
    if (session === null) throw new Error("Sign in to switch organisation.");
    const switched: AccountSession = {
      ...session,
      organisationId: membership.organisationId,
      organisationName: membership.organisationName,
      role: membership.role,
    };
    writeAccountSession(switched);
    return switched;
  }

  // The name is checked before anything is asked of the service.
  async function renameWorkspace(name: string): Promise<void> {
    const trimmed = name.trim();
    const length = Array.from(trimmed).length;
    if (length < WORKSPACE_NAME_MIN || length > WORKSPACE_NAME_MAX) {
      throw new Error("Use between 2 and 120 characters.");
    }
    const session = await getValidSession();
    if (!canRename(session)) {
      throw new Error("Only workspace owners and administrators can change its name.");
    }
    const workspaceId = session.organisationId;
    const answer = await service({
      method: "PATCH",
      path: "/rest/v1/organisations",
      query: { id: `eq.${workspaceId}` },
      headers: { prefer: "return=representation" },
      body: { name: trimmed },
      accessToken: session.accessToken,
    });
    if (!answer.ok) throw new Error("The workspace name could not be changed.");
    const rows: unknown[] = Array.isArray(answer.body) ? answer.body : [];
    const renamed = rows.some(
      (row) => typeof row === "object" && row !== null && "id" in row && row.id === workspaceId,
    );
    if (!renamed) throw new Error("Workspace access has changed. Refresh and try again.");
    const stored = readAccountSession();
    if (stored?.organisationId !== workspaceId) return;
    writeAccountSession({ ...stored, organisationName: trimmed });
    window.dispatchEvent(new Event(ACCOUNT_CHANGED_EVENT));
  }

  // Ends the session on the service once it is gone here, so its tokens stop working. Best
  // effort: the access token names the session, the refresh token does once that has expired;
  // a failure is dropped (the session then lapses on its own).
  async function endServiceSession(
    session: Pick<AccountSession, "accessToken" | "refreshToken">,
  ): Promise<void> {
    if (!isAuthConfigured()) return;
    await service({
      method: "POST",
      path: "/auth/v1/logout",
      body: { refresh_token: session.refreshToken },
      accessToken: session.accessToken,
    }).catch(() => undefined);
  }

  return {
    isAuthConfigured,
    ...signInActions,
    getValidSession,
    endServiceSession,
    listOrganisations,
    switchOrganisation,
    renameWorkspace,
  };
}

export type AccountClient = ReturnType<typeof createAccountClient>;

const client = createAccountClient({
  fetch: (input, init) => window.fetch(input, init),
  now: () => Date.now(),
  config: accountConfig,
  isMainWindow: isAccountMainWindow,
  underRefreshLock,
});

export const {
  isAuthConfigured,
  signIn,
  signUp,
  recoverPassword,
  getValidSession,
  endServiceSession,
  listOrganisations,
  switchOrganisation,
  renameWorkspace,
} = client;
