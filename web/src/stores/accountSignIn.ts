// Signing in, creating an account and asking for a password reset.
import {
  raiseAccountChangeCounter,
  writeAccountSession,
  type AccountSession,
} from "./accountSession";
import {
  fieldOf,
  refusal,
  textOf,
  type AccountService,
  type ServiceAnswer,
} from "./accountService";
import { expiresAtFrom } from "./accountValidation";
import { resolveWorkspace } from "./accountWorkspace";

// The versions of the Terms and of the Privacy Notice that the sign-up form shows.
export const TERMS_VERSION = "pilot-2026-09-22";
export const PRIVACY_VERSION = "pilot-2026-09-22";
export const DEFAULT_WORKSPACE_NAME = "My workspace";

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

export interface SignInDeps {
  service: AccountService;
  now(): number;
  isConfigured(): boolean;
  resetPasswordUrl: string;
}

// Both tokens and the account's e-mail: what makes an answer a signed-in account.
function tokensOf(answer: ServiceAnswer) {
  const accessToken = textOf(fieldOf(answer.body, "access_token"));
  const refreshToken = textOf(fieldOf(answer.body, "refresh_token"));
  const email = textOf(fieldOf(fieldOf(answer.body, "user"), "email"));
  if (accessToken === undefined || refreshToken === undefined || email === undefined) return null;
  return { accessToken, refreshToken, email };
}

export function createSignIn(deps: SignInDeps) {
  async function finish(answer: ServiceAnswer, fallbackName: string): Promise<AccountSession> {
    if (!answer.ok) throw refusal(answer, "Sign in failed.");
    const tokens = tokensOf(answer);
    if (tokens === null) throw new Error("Check your email to confirm the account, then sign in.");
    const user = fieldOf(answer.body, "user");
    const name = fieldOf(fieldOf(user, "user_metadata"), "organisation_name");
    const session: AccountSession = {
      ...tokens,
      expiresAt: expiresAtFrom(answer.body, deps.now()),
      organisationName: (typeof name === "string" ? name.trim() : "") || fallbackName,
    };
    const resolved = await resolveWorkspace(deps.service, session, user);
    writeAccountSession(resolved);
    return resolved;
  }

  async function signIn({ email, password }: SignInRequest): Promise<AccountSession> {
    raiseAccountChangeCounter();
    if (!deps.isConfigured()) throw new Error("Sign in is not configured yet.");
    const answer = await deps.service({
      method: "POST",
      path: "/auth/v1/token",
      query: { grant_type: "password" },
      body: { email, password },
    });
    return finish(answer, "");
  }

  // Raises the change counter like a sign-in: a check of the previous account still waiting
  // on the network must not store that account over the new one.
  async function signUp(request: SignUpRequest): Promise<SignUpResult> {
    raiseAccountChangeCounter();
    if (!deps.isConfigured()) throw new Error("Account registration is not configured yet.");
    const invited = request.invitedOrganisationName?.trim() ?? "";
    const organisationName = request.organisationName.trim() || DEFAULT_WORKSPACE_NAME;
    const answer = await deps.service({
      method: "POST",
      path: "/auth/v1/signup",
      body: {
        email: request.email,
        password: request.password,
        data: {
          account_intent: invited === "" ? "create_organisation" : "join_organisation",
          organisation_name: organisationName,
          ...(invited === "" ? {} : { invited_organisation_name: invited }),
          time_zone: request.timeZone,
          terms_version: TERMS_VERSION,
          privacy_version: PRIVACY_VERSION,
          consented_at: new Date(deps.now()).toISOString(),
        },
      },
    });
    if (!answer.ok) throw refusal(answer, "Account creation failed.");
    if (tokensOf(answer) === null) return { session: null, confirmationRequired: true };
    return { session: await finish(answer, organisationName), confirmationRequired: false };
  }

  async function recoverPassword(email: string): Promise<void> {
    if (!deps.isConfigured()) throw new Error("Password recovery is not configured yet.");
    const answer = await deps.service({
      method: "POST",
      path: "/auth/v1/recover",
      query: { redirect_to: deps.resetPasswordUrl },
      body: { email },
    });
    if (!answer.ok) throw refusal(answer, "Password recovery failed.");
  }

  return { signIn, signUp, recoverPassword };
}
