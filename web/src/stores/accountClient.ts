// The account client: the web interface's only link to the account service.
// (Being built: the operations below are the interface the account gate and pages use.)
import { accountConfig, isAccountServiceConfigured } from "../lib/accountConfig";
import type { WorkspaceRole } from "../lib/workspaceRoles";
import type { AccountSession } from "./accountSession";

export interface SignInRequest {
  email: string;
  password: string;
}

export interface SignUpRequest {
  email: string;
  password: string;
  organisationName: string;
  invitedOrganisationName?: string;
  timeZone: string;
}

export interface SignUpResult {
  session: AccountSession | null;
  confirmationRequired: boolean;
}

export interface OrganisationMembership {
  organisationId: string;
  organisationName: string;
  role: WorkspaceRole;
}

const notBuilt = (): Promise<never> => Promise.reject(new Error(""));

export const isAuthConfigured = (): boolean => isAccountServiceConfigured(accountConfig);
export const signIn = (_request: SignInRequest): Promise<AccountSession> => notBuilt();
export const signUp = (_request: SignUpRequest): Promise<SignUpResult> => notBuilt();
export const recoverPassword = (_email: string): Promise<void> => notBuilt();
export const getValidSession = (): Promise<AccountSession | null> => notBuilt();
export const listOrganisations = (): Promise<OrganisationMembership[]> => notBuilt();
export const switchOrganisation = (_membership: OrganisationMembership): Promise<AccountSession> =>
  notBuilt();
export const renameWorkspace = (_name: string): Promise<void> => notBuilt();
