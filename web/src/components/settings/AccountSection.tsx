// The settings page's "Koravent account" section: the account and its workspace (rename,
// switch), the guest switch and sign-out, or a card offering to sign in.
import { useState } from "react";
import { NO_SESSION_TEXT } from "../../lib/accountSectionView";
import { useAccount } from "../../lib/useAccount";
import { useAccountSection } from "../../lib/useAccountSection";
import type { AccountSession } from "../../stores/accountSession";
import { ConfirmBox } from "../consoles/ConfirmBox";
import { fieldClass, outlineButton, primaryButton } from "../programmes/buttonStyles";
import { SettingsRow } from "./SettingsRow";
import { SettingsSection } from "./SettingsSection";
import { WorkspaceNamePrompt } from "./WorkspaceNamePrompt";

const SIGN_OUT_QUESTION =
  "Sign out of this account? Programmes and other data stored on this device will be kept.";

export function AccountSection({ session }: { session: AccountSession | null }) {
  const { mode, showSignIn, switchToGuest, signOut } = useAccount();
  const { view, error, rename, chooseOrganisation } = useAccountSection(session, mode);
  const [renaming, setRenaming] = useState(false);
  const [confirmingSignOut, setConfirmingSignOut] = useState(false);

  if (view.kind === "no-session") {
    return (
      <SettingsSection title="Koravent account">
        <div className="space-y-3 rounded-md border p-4">
          <p className="text-sm text-muted-foreground">{NO_SESSION_TEXT}</p>
          <button type="button" className={primaryButton} onClick={showSignIn}>
            Sign in
          </button>
        </div>
      </SettingsSection>
    );
  }

  return (
    <SettingsSection title="Koravent account">
      <div className="flex flex-wrap items-center gap-3">
        <span className="rounded-full border px-2.5 py-0.5 text-xs font-semibold">
          {view.badge}
        </span>
        <span className="font-medium">{view.email}</span>
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <SettingsRow label="Account organisation">
          <div className="flex flex-wrap items-baseline gap-3">
            <span>{view.organisationName}</span>
            {view.canRename && (
              <button
                type="button"
                className="text-sm text-primary underline-offset-4 hover:underline"
                onClick={() => setRenaming(true)}
              >
                Rename workspace
              </button>
            )}
          </div>
        </SettingsRow>
        <SettingsRow label="Organisation role">
          <span>{view.roleText}</span>
        </SettingsRow>
      </div>
      {view.picker !== null && (
        <SettingsRow label="Active organisation">
          <select
            aria-label="Active organisation"
            className={fieldClass}
            value={view.picker.value}
            onChange={(event) => void chooseOrganisation(event.target.value)}
          >
            {view.picker.options.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </SettingsRow>
      )}
      <div className="space-y-2">
        <div className="flex flex-wrap gap-2">
          {view.buttons === "reconnect" ? (
            <button type="button" className={primaryButton} onClick={showSignIn}>
              Sign in to reconnect
            </button>
          ) : (
            <>
              <button type="button" className={outlineButton} onClick={switchToGuest}>
                Use local tools only
              </button>
              <button
                type="button"
                className={outlineButton}
                onClick={() => setConfirmingSignOut(true)}
              >
                Sign out
              </button>
            </>
          )}
        </div>
        <p className="text-sm text-muted-foreground">{view.note}</p>
      </div>
      {error !== null && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
      {renaming && (
        <WorkspaceNamePrompt
          current={view.organisationName}
          onCancel={() => setRenaming(false)}
          onRename={(name) => {
            setRenaming(false);
            void rename(name);
          }}
        />
      )}
      {confirmingSignOut && (
        <ConfirmBox
          title={SIGN_OUT_QUESTION}
          confirmLabel="Sign out"
          destructive
          onCancel={() => setConfirmingSignOut(false)}
          onConfirm={() => {
            setConfirmingSignOut(false);
            signOut();
          }}
        />
      )}
    </SettingsSection>
  );
}
