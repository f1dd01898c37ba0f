// One message preset of the settings page: shown in capitals with its moves, edit and delete, or,
// while it is edited, a field that Enter saves and Escape cancels.
import { ArrowDown, ArrowUp, Check, Trash2, X } from "lucide-react";
import { presetMoves } from "../../lib/messagePresetRows";
import { fieldClass, outlineButton } from "../programmes/buttonStyles";
import { SettingsAlert } from "./SettingsAlert";
import { SettingsIconButton } from "./SettingsIconButton";

export interface PresetEdit {
  index: number;
  draft: string;
  message: string | null;
}

export function MessagePresetRow({
  preset,
  index,
  count,
  onMove,
  onEdit,
  onDelete,
}: {
  preset: string;
  index: number;
  count: number;
  onMove: (to: number) => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const { up, down } = presetMoves(index, count);
  return (
    <li className="flex items-center gap-2 rounded-md border px-3 py-2">
      <span className="min-w-0 flex-1 truncate text-sm font-semibold uppercase tracking-wide">
        {preset}
      </span>
      <SettingsIconButton
        label={`Move ${preset} up`}
        disabled={up === null}
        onClick={() => up !== null && onMove(up)}
      >
        <ArrowUp aria-hidden className="size-4" />
      </SettingsIconButton>
      <SettingsIconButton
        label={`Move ${preset} down`}
        disabled={down === null}
        onClick={() => down !== null && onMove(down)}
      >
        <ArrowDown aria-hidden className="size-4" />
      </SettingsIconButton>
      <button type="button" className={outlineButton} onClick={onEdit}>
        Edit
      </button>
      <SettingsIconButton label={`Delete ${preset}`} onClick={onDelete}>
        <Trash2 aria-hidden className="size-4" />
      </SettingsIconButton>
    </li>
  );
}

export function MessagePresetEditRow({
  edit,
  onChange,
  onSave,
  onCancel,
}: {
  edit: PresetEdit;
  onChange: (draft: string) => void;
  onSave: () => void;
  onCancel: () => void;
}) {
  return (
    <li className="space-y-1 rounded-md border border-primary px-3 py-2">
      <div className="flex items-center gap-2">
        <input
          aria-label="Preset message"
          autoFocus
          className={fieldClass}
          value={edit.draft}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") onSave();
            if (event.key === "Escape") onCancel();
          }}
        />
        <SettingsIconButton label="Save preset" onClick={onSave}>
          <Check aria-hidden className="size-4" />
        </SettingsIconButton>
        <SettingsIconButton label="Cancel edit" onClick={onCancel}>
          <X aria-hidden className="size-4" />
        </SettingsIconButton>
      </div>
      <SettingsAlert message={edit.message} />
    </li>
  );
}
