// One entry of "People with access": the e-mail address, what the entry is, and either the
// controls to change or remove it or its role as a badge.
import { Trash2 } from "lucide-react";
import type { TeamEntry } from "../../lib/team";
import type { EntryControl } from "../../lib/teamControls";
import { roleDescriptions, type WorkspaceRole } from "../../lib/workspaceRoles";
import { SettingsIconButton } from "./SettingsIconButton";
import { TeamRolePicker } from "./TeamRolePicker";

export function TeamEntryRow({
  entry,
  own,
  pending,
  control,
  busy,
  onRole,
  onRemove,
}: {
  entry: TeamEntry;
  own: boolean;
  pending: boolean;
  control: EntryControl;
  busy: boolean;
  onRole: (role: WorkspaceRole) => void;
  onRemove: () => void;
}) {
  return (
    <li className="flex flex-wrap items-center justify-between gap-3 py-3">
      <div className="min-w-0">
        <p className="truncate text-sm font-medium">
          <span>{entry.email}</span>
          {own && <span className="ml-1 text-muted-foreground">(you)</span>}
        </p>
        <p className="text-xs text-muted-foreground">
          {pending ? "Invitation pending" : roleDescriptions[entry.role]}
        </p>
      </div>
      {control.kind === "picker" ? (
        <div className="flex items-center gap-2">
          <div className="w-36">
            <TeamRolePicker
              label={`Role for ${entry.email}`}
              value={entry.role}
              choices={control.choices}
              disabled={busy}
              onChoose={onRole}
            />
          </div>
          <SettingsIconButton
            label={`${pending ? "Cancel invitation for" : "Remove"} ${entry.email}`}
            disabled={busy}
            onClick={onRemove}
          >
            <Trash2 className="size-4" />
          </SettingsIconButton>
        </div>
      ) : (
        <span className="rounded-full border px-2.5 py-0.5 text-xs font-medium">{entry.role}</span>
      )}
    </li>
  );
}
