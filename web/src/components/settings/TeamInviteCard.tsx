// The team section's card for owners and admins: an e-mail address and a role, sent as an
// invitation.
import { roleDescriptions, type WorkspaceRole } from "../../lib/workspaceRoles";
import { cardClass, fieldClass, primaryButton } from "../programmes/buttonStyles";
import { TeamRolePicker } from "./TeamRolePicker";

export function TeamInviteCard({
  email,
  role,
  choices,
  busy,
  onEmail,
  onRole,
  onInvite,
}: {
  email: string;
  role: WorkspaceRole;
  choices: readonly WorkspaceRole[];
  busy: boolean;
  onEmail: (email: string) => void;
  onRole: (role: WorkspaceRole) => void;
  onInvite: () => void;
}) {
  return (
    <div className={`${cardClass} space-y-3`}>
      <h3 className="text-base font-semibold">Invite a team member</h3>
      <div className="flex flex-wrap gap-2">
        <input
          type="email"
          aria-label="Team member email"
          placeholder="name@example.com"
          className={`${fieldClass} min-w-56 flex-1`}
          value={email}
          onChange={(event) => onEmail(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") onInvite();
          }}
        />
        <div className="w-40">
          <TeamRolePicker
            label="Invitation role"
            value={role}
            choices={choices}
            disabled={busy}
            onChoose={onRole}
          />
        </div>
        <button
          type="button"
          className={primaryButton}
          disabled={busy || email.trim() === ""}
          onClick={onInvite}
        >
          Invite
        </button>
      </div>
      <p className="text-xs text-muted-foreground">{roleDescriptions[role]}</p>
    </div>
  );
}
