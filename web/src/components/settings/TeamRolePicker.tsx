// A role picker of the team section, offering the roles this account may hand out.
import type { WorkspaceRole } from "../../lib/workspaceRoles";
import { fieldClass } from "../programmes/buttonStyles";

export function TeamRolePicker({
  label,
  value,
  choices,
  disabled,
  onChoose,
}: {
  label: string;
  value: WorkspaceRole;
  choices: readonly WorkspaceRole[];
  disabled: boolean;
  onChoose: (role: WorkspaceRole) => void;
}) {
  return (
    <select
      aria-label={label}
      className={fieldClass}
      value={value}
      disabled={disabled}
      onChange={(event) => onChoose(event.target.value as WorkspaceRole)}
    >
      {choices.map((role) => (
        <option key={role} value={role}>
          {role}
        </option>
      ))}
    </select>
  );
}
