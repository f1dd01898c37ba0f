// The sign-in and sign-up dialog's form: its fields, its two message lines and the order in
// which a submission checks, ends the window's rooms and asks the account service.
import type {
  SignInRequest,
  SignUpRequest,
  SignUpResult,
} from "../stores/accountClient";
import type { AccountSession } from "../stores/accountSession";
import { createListeners } from "../stores/storeCore";
import { foldedEmail, isEmailAddress } from "./emailAddress";
import { shownFailure } from "./failureText";

export type AccountTab = "sign-up" | "sign-in";

export interface AccountDialogState {
  tab: AccountTab;
  email: string;
  password: string;
  consent: boolean;
  busy: boolean;
  info: string;
  error: string;
}

export interface AccountDialogDeps {
  signIn: (request: SignInRequest) => Promise<AccountSession>;
  signUp: (request: SignUpRequest) => Promise<SignUpResult>;
  recoverPassword: (email: string) => Promise<void>;
  // The gate's side of an attempt: a guest while it runs, signed in when it gives a session.
  beginAttempt: () => void;
  finishSignIn: () => void;
  close: () => void;
  timeZone: () => string;
}

export interface AccountDialog {
  getState: () => AccountDialogState;
  subscribe: (listener: () => void) => () => void;
  setTab: (tab: AccountTab) => void;
  setEmail: (email: string) => void;
  setPassword: (password: string) => void;
  setConsent: (consent: boolean) => void;
  submit: () => Promise<void>;
  forgotPassword: () => Promise<void>;
}

// The workspace a new account gets; the service creates it with the account.
export const NEW_WORKSPACE_NAME = "My workspace";

// The address as the service keeps it, or null when the service would refuse it.
export function normaliseEmail(field: string): string | null {
  const email = foldedEmail(field);
  return isEmailAddress(email) ? email : null;
}

// The first reason the form cannot be sent, or null.
export function formProblem(state: AccountDialogState): string | null {
  if (normaliseEmail(state.email) === null)
    return "Enter a valid email address.";
  if (state.password.length < 8)
    return "Use at least 8 characters for your password.";
  if (state.tab === "sign-up" && !state.consent) {
    return "Accept the Terms and Privacy Notice to continue.";
  }
  return null;
}

export function createAccountDialog(
  deps: AccountDialogDeps,
  tab: AccountTab,
): AccountDialog {
  const listeners = createListeners();
  let state: AccountDialogState = {
    tab,
    email: "",
    password: "",
    consent: false,
    busy: false,
    info: "",
    error: "",
  };
  const update = (change: Partial<AccountDialogState>) => {
    state = { ...state, ...change };
    listeners.notify();
  };

  const signedIn = () => {
    deps.finishSignIn();
    deps.close();
    update({ password: "" });
  };

  async function attempt(email: string) {
    const { password } = state;
    if (state.tab === "sign-in") {
      await deps.signIn({ email, password });
      signedIn();
      return;
    }
    const created = await deps.signUp({
      email,
      password,
      organisationName: NEW_WORKSPACE_NAME,
      timeZone: deps.timeZone(),
    });
    if (created.session !== null) signedIn();
    else
      update({
        info: `Check ${email} to confirm your email, then return here and sign in.`,
      });
  }

  return {
    getState: () => state,
    subscribe: listeners.subscribe,
    setTab: (next) => update({ tab: next, info: "", error: "", password: "" }),
    setEmail: (email) => update({ email }),
    setPassword: (password) => update({ password }),
    setConsent: (consent) => update({ consent }),
    async submit() {
      if (state.busy) return;
      update({ info: "", error: "" });
      const problem = formProblem(state);
      if (problem !== null) {
        update({ error: problem });
        return;
      }
      deps.beginAttempt();
      update({ busy: true });
      try {
        await attempt(normaliseEmail(state.email) as string);
      } catch (reason) {
        update({
          error: shownFailure(reason, "Account access is unavailable."),
        });
      } finally {
        update({ busy: false });
      }
    },
    async forgotPassword() {
      if (state.busy) return;
      update({ info: "", error: "" });
      const email = normaliseEmail(state.email);
      if (email === null) {
        update({ error: "Enter your email first." });
        return;
      }
      update({ busy: true });
      try {
        await deps.recoverPassword(email);
        update({
          info: "Password reset instructions have been sent. Check your email.",
        });
      } catch (reason) {
        update({
          error: shownFailure(reason, "Password recovery is unavailable."),
        });
      } finally {
        update({ busy: false });
      }
    },
  };
}
