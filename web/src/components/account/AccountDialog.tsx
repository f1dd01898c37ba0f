// The sign-in and sign-up dialog: it draws the form and hands every action to its store.
import { useId, useState, useSyncExternalStore, type FormEvent } from "react";
import { createAccountDialog, type AccountTab } from "../../lib/accountDialog";
import type { AccountGate } from "../../lib/accountGate";
import { accountConfig } from "../../lib/accountConfig";
import { cn } from "../../lib/utils";
import { recoverPassword, signIn, signUp } from "../../stores/accountClient";
import { PRIVACY_VERSION, TERMS_VERSION } from "../../stores/accountSignIn";
import { Modal } from "../ui/Modal";

interface AccountDialogProps {
  gate: AccountGate;
  tab: AccountTab;
  onClose: () => void;
}

const computerTimeZone = () => Intl.DateTimeFormat().resolvedOptions().timeZone;

const tabs: { tab: AccountTab; label: string }[] = [
  { tab: "sign-up", label: "Sign up" },
  { tab: "sign-in", label: "Sign in" },
];

const linkClass = "font-medium text-primary underline underline-offset-2";

export function AccountDialog({ gate, tab, onClose }: AccountDialogProps) {
  const [dialog] = useState(() =>
    createAccountDialog(
      {
        signIn,
        signUp,
        recoverPassword,
        beginAttempt: gate.beginAttempt,
        finishSignIn: gate.finishSignIn,
        close: onClose,
        timeZone: computerTimeZone,
      },
      tab,
    ),
  );
  const state = useSyncExternalStore(dialog.subscribe, dialog.getState, dialog.getState);
  const signingUp = state.tab === "sign-up";

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void dialog.submit();
  };
  const continueAsGuest = () => {
    gate.switchToGuest();
    onClose();
  };

  return (
    <Modal title="Connect your account" onClose={onClose}>
      <div className="mt-4 flex flex-col items-center gap-2 text-center">
        <img src="/koravent-logo.svg" alt="" className="size-10" />
        <p className="text-sm font-semibold">Koravent</p>
        <h3 className="text-2xl font-bold tracking-tight">Welcome</h3>
      </div>
      <div role="tablist" aria-label="Account access" className="mt-4 grid grid-cols-2 gap-1">
        {tabs.map((entry) => (
          <button
            key={entry.tab}
            type="button"
            role="tab"
            aria-selected={state.tab === entry.tab}
            onClick={() => dialog.setTab(entry.tab)}
            className={cn(
              "rounded-md px-3 py-1.5 text-sm font-medium",
              state.tab === entry.tab ? "bg-primary text-primary-foreground" : "hover:bg-accent",
            )}
          >
            {entry.label}
          </button>
        ))}
      </div>
      <p className="mt-4 text-sm text-muted-foreground">
        {signingUp
          ? "Create an account for cloud features. Your personal workspace is created automatically."
          : "Return to an existing Koravent account."}
      </p>
      <p className="mt-1 text-sm text-muted-foreground">
        Invited to a team? Use the email that received the invitation, then accept it in Settings.
      </p>
      <form className="mt-4 flex flex-col gap-3" onSubmit={submit} noValidate>
        <FormField
          label="Email"
          type="email"
          autoFocus
          autoComplete="email"
          value={state.email}
          onValue={dialog.setEmail}
        />
        <FormField
          label="Password"
          hint="At least 8 characters."
          type="password"
          autoComplete={signingUp ? "new-password" : "current-password"}
          value={state.password}
          onValue={dialog.setPassword}
        />
        {signingUp && (
          <label className="flex items-start gap-2 text-sm">
            <input
              type="checkbox"
              checked={state.consent}
              onChange={(event) => dialog.setConsent(event.target.checked)}
              className="mt-0.5"
            />
            <span>
              I accept the Koravent{" "}
              {/* The desktop opens new-window web links in the system browser. */}
              <a
                href={accountConfig.termsUrl}
                target="_blank"
                rel="noreferrer"
                className={linkClass}
              >
                Terms
              </a>{" "}
              ({TERMS_VERSION}) and{" "}
              <a
                href={accountConfig.privacyUrl}
                target="_blank"
                rel="noreferrer"
                className={linkClass}
              >
                Privacy Notice
              </a>{" "}
              ({PRIVACY_VERSION}).
            </span>
          </label>
        )}
        <button
          type="submit"
          disabled={state.busy}
          className="rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:opacity-90 disabled:opacity-50"
        >
          {state.busy ? "Please wait…" : signingUp ? "Create account" : "Sign in"}
        </button>
        {!signingUp && (
          <button
            type="button"
            disabled={state.busy}
            onClick={() => void dialog.forgotPassword()}
            className="self-start text-sm font-medium text-primary hover:underline disabled:opacity-50"
          >
            Forgot password?
          </button>
        )}
      </form>
      <div className="my-4 flex items-center gap-3 text-xs text-muted-foreground">
        <span className="h-px flex-1 bg-border" />
        or
        <span className="h-px flex-1 bg-border" />
      </div>
      <button
        type="button"
        disabled={state.busy}
        onClick={continueAsGuest}
        className="w-full rounded-md border px-4 py-2 text-sm font-medium hover:bg-accent disabled:opacity-50"
      >
        Continue without an account
      </button>
      <p className="mt-2 text-xs text-muted-foreground">
        All local tools work without an account. Sign in for cloud sync, internet displays and
        teams.
      </p>
      {state.info !== "" && <p className="mt-3 text-sm text-primary">{state.info}</p>}
      {state.error !== "" && (
        <p role="alert" className="mt-3 text-sm text-destructive">
          {state.error}
        </p>
      )}
    </Modal>
  );
}

interface FormFieldProps {
  label: string;
  // The dialog opens with the keyboard in its first field.
  autoFocus?: boolean;
  hint?: string;
  type: "email" | "password";
  autoComplete: string;
  value: string;
  onValue: (value: string) => void;
}

function FormField({ label, hint, autoFocus, type, autoComplete, value, onValue }: FormFieldProps) {
  const id = useId();
  const hintId = useId();
  return (
    <div>
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <input
        id={id}
        type={type}
        autoFocus={autoFocus}
        autoComplete={autoComplete}
        aria-describedby={hint === undefined ? undefined : hintId}
        value={value}
        onChange={(event) => onValue(event.target.value)}
        className="mt-1 w-full rounded-md border bg-background px-3 py-2 text-sm"
      />
      {hint !== undefined && (
        <p id={hintId} className="mt-1 text-xs text-muted-foreground">
          {hint}
        </p>
      )}
    </div>
  );
}
