// The settings page's "Team access" section: owners and admins invite people, change their
// roles and remove them; everyone else sees who has access.
import { RotateCcw } from "lucide-react";
import { isPendingEntry } from "../../lib/team";
import { entryControl, grantableRoles, isOwnEntry, managesTeam } from "../../lib/teamControls";
import { removalQuestion } from "../../lib/teamResults";
import { useAccount } from "../../lib/useAccount";
import { useTeamSection } from "../../lib/useTeamSection";
import type { AccountSession } from "../../stores/accountSession";
import { ConfirmBox } from "../consoles/ConfirmBox";
import { cardClass } from "../programmes/buttonStyles";
import { SettingsIconButton } from "./SettingsIconButton";
import { SettingsSection } from "./SettingsSection";
import { TeamEntryRow } from "./TeamEntryRow";
import { TeamInviteCard } from "./TeamInviteCard";

export function TeamSection({ session }: { session: AccountSession | null }) {
  const { mode } = useAccount();
  const team = useTeamSection(session, mode);
  if (!team.shown || session === null) return null;
  const viewer = { userId: session.userId, email: session.email, role: session.role };

  return (
    <SettingsSection
      title="Team access"
      hint="Control who can plan, operate and view this organisation."
    >
      {managesTeam(viewer.role) && (
        <TeamInviteCard
          email={team.inviteEmail}
          role={team.inviteRole}
          choices={grantableRoles(viewer.role)}
          busy={team.busy}
          onEmail={team.setInviteEmail}
          onRole={team.setInviteRole}
          onInvite={team.invite}
        />
      )}
      <div className={cardClass}>
        <div className="flex items-center justify-between gap-2">
          <h3 className="text-base font-semibold">People with access</h3>
          <SettingsIconButton label="Refresh team" onClick={team.refresh}>
            <RotateCcw className="size-4" />
          </SettingsIconButton>
        </div>
        {team.entries.length === 0 ? (
          // A list that failed to load is unknown, not empty: the error line says so alone.
          (team.loading || team.error === "") && (
            <p className="mt-3 text-sm text-muted-foreground">
              {team.loading ? "Loading team…" : "No team members found."}
            </p>
          )
        ) : (
          <ul className="mt-1 divide-y">
            {team.entries.map((entry) => (
              <TeamEntryRow
                key={entry.invitationId ?? entry.userId ?? entry.email}
                entry={entry}
                own={isOwnEntry(entry, viewer)}
                pending={isPendingEntry(entry)}
                control={entryControl(entry, viewer)}
                busy={team.busy}
                onRole={(role) => team.changeRole(entry, role)}
                onRemove={() => team.askRemoval(entry)}
              />
            ))}
          </ul>
        )}
      </div>
      {team.notice !== "" && (
        <p role="status" className="text-sm text-emerald-600">
          {team.notice}
        </p>
      )}
      {team.error !== "" && (
        <p role="alert" className="text-sm text-destructive">
          {team.error}
        </p>
      )}
      {team.removing !== null && (
        <ConfirmBox
          title={removalQuestion(isPendingEntry(team.removing))}
          confirmLabel="OK"
          destructive
          onConfirm={team.confirmRemoval}
          onCancel={team.cancelRemoval}
        />
      )}
    </SettingsSection>
  );
}
