// The settings page's invitations: those waiting for the signed-in e-mail address, each with
// its workspace, role and expiry, accepted here into that workspace.
import { invitationTerms } from "../../lib/invitations";
import { useAccount } from "../../lib/useAccount";
import { useInvitations } from "../../lib/useInvitations";
import type { AccountSession } from "../../stores/accountSession";
import { outlineButton, primaryButton } from "../programmes/buttonStyles";
import { SettingsSection } from "./SettingsSection";

export function InvitationsSection({ session }: { session: AccountSession | null }) {
  const { mode } = useAccount();
  const { invitations, loading, accepting, error, load, accept } = useInvitations(mode);
  if (session === null || mode !== "authenticated") return null;

  return (
    <SettingsSection title="Invitations">
      <div>
        <button
          type="button"
          className={outlineButton}
          disabled={loading}
          onClick={() => void load()}
        >
          {loading ? "Checking…" : "Refresh access and invitations"}
        </button>
      </div>
      {invitations.length > 0 && (
        <ul className="space-y-2">
          {invitations.map((invitation) => (
            <li
              key={invitation.id}
              aria-label={invitation.organisationName}
              className="flex flex-wrap items-center justify-between gap-3 rounded-md border p-4"
            >
              <div>
                <p className="font-medium">{invitation.organisationName}</p>
                <p className="text-sm text-muted-foreground">{invitationTerms(invitation)}</p>
              </div>
              <button
                type="button"
                className={primaryButton}
                disabled={accepting !== null}
                onClick={() => void accept(invitation)}
              >
                Accept invitation
              </button>
            </li>
          ))}
        </ul>
      )}
      {invitations.length === 0 && !loading && error === null && (
        <p className="text-sm text-muted-foreground">
          No pending invitations for your verified email.
        </p>
      )}
      {error !== null && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
    </SettingsSection>
  );
}
