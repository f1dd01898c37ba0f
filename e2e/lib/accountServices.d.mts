// Types of the account-service test harness (accountServices.mjs).
import type { WorkspaceRole } from "../../web/src/lib/workspaceRoles";

export interface Services {
  accounts: string;
  relay: string | null;
  // The cluster's unix-socket folder.
  database: string;
  // The folder of .eml files the account service writes its mail to, or null (SMTP).
  mail: string | null;
  // The file of the signing secret its sessions are signed with.
  secretFile: string | null;
}

export interface OwnServices extends Services {
  stopDatabase(): Promise<unknown>;
  startDatabase(): Promise<unknown>;
  stop(): Promise<void>;
}

export interface TestAccount {
  email: string;
  password: string;
  accessToken: string;
  refreshToken: string;
  userId: string;
  organisationId: string | undefined;
  role: WorkspaceRole | undefined;
}

export interface Membership {
  organisationId: string;
  organisationName: string;
  role: WorkspaceRole;
}

export const DEFAULT_ACCOUNTS_PUBLIC_KEY: string;
export const TERMS_VERSION: string;
export function accountsPublicKey(): string;
export function sharedServices(): Services;
export function startServices(options?: {
  accountsFlags?: string[];
  buildDir?: string;
}): Promise<OwnServices>;
export function runSql(
  services: Services,
  sql: string,
  values?: Record<string, string>,
): Promise<string[][]>;
export function uniqueEmail(label?: string): string;
export function revokeSessions(
  services: Services,
  email: string,
): Promise<void>;
export function confirmEmail(services: Services, email: string): Promise<void>;
export function createWorkspace(
  services: Services,
  workspace: { ownerEmail: string; name: string },
): Promise<string>;
export function addMembership(
  services: Services,
  membership: { organisationId: string; email: string; role: WorkspaceRole },
): Promise<void>;
export function setRole(
  services: Services,
  membership: { organisationId: string; email: string; role: WorkspaceRole },
): Promise<void>;
export function removeMembership(
  services: Services,
  membership: { organisationId: string; email: string },
): Promise<void>;
export function memberships(services: Services, email: string): Promise<Membership[]>;
export function countRotatedRefreshTokens(services: Services, email: string): Promise<number>;
export function userCallStatus(services: Services, accessToken: string): Promise<number>;
export function refreshStatus(services: Services, refreshToken: string): Promise<number>;
export function recoveryOutbox(
  services: Services,
  email: string,
): Promise<{ redirect_to?: string | null } | null>;
export function inviteThroughService(
  services: Services,
  manager: Pick<TestAccount, "organisationId" | "accessToken">,
  invitation: { email: string; role: WorkspaceRole },
): Promise<{ id: string; expiresAt: string }>;
export function signUpAccount(
  services: Services,
  account?: {
    email?: string;
    password?: string;
    organisationName?: string;
    ensureWorkspace?: boolean;
  },
): Promise<TestAccount>;
export function sharedWorkspace(
  services: Services,
  memberRole: WorkspaceRole,
): Promise<{ workspaceId: string; owner: TestAccount; member: TestAccount }>;

export function exited(
  child: import("node:child_process").ChildProcess,
  timeoutMs: number,
): Promise<void>;
