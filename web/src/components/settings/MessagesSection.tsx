// The settings page's "Messages": the stage message presets of the live consoles, and the
// ticker defaults of the outputs.
import { useState } from "react";
import { cn } from "../../lib/utils";
import { useSettings, validateMessagePreset } from "../../stores/settingsStore";
import { fieldClass, outlineButton } from "../programmes/buttonStyles";
import { MessagePresetEditRow, MessagePresetRow, type PresetEdit } from "./MessagePresetRow";
import { SettingsAlert } from "./SettingsAlert";
import { SettingsSection } from "./SettingsSection";
import { TickerDefaults } from "./TickerDefaults";

export function MessagesSection() {
  const { settings, actions } = useSettings();
  const presets = settings.messagePresets;
  const [edit, setEdit] = useState<PresetEdit | null>(null);
  const [newPreset, setNewPreset] = useState("");
  const [addMessage, setAddMessage] = useState<string | null>(null);

  function saveEdit() {
    if (edit === null) return;
    const message = validateMessagePreset(edit.draft, presets, edit.index);
    if (message !== null) return setEdit({ ...edit, message });
    actions.updateMessagePreset(edit.index, edit.draft);
    setEdit(null);
  }

  function addPreset() {
    const message = validateMessagePreset(newPreset, presets, null);
    setAddMessage(message);
    if (message !== null) return;
    actions.addMessagePreset(newPreset);
    setNewPreset("");
  }

  // A move or a removal shifts the indexes, so an open edit would land on another preset.
  function changeList(change: () => void) {
    setEdit(null);
    change();
  }

  return (
    <SettingsSection title="Messages" hint="Quick message presets shown in the live consoles.">
      {presets.length === 0 ? (
        <p className="text-sm text-muted-foreground">No presets. Add one below.</p>
      ) : (
        <ul aria-label="Message presets" className="space-y-2">
          {presets.map((preset, index) =>
            edit?.index === index ? (
              <MessagePresetEditRow
                key={index}
                edit={edit}
                onChange={(draft) => setEdit({ ...edit, draft })}
                onSave={saveEdit}
                onCancel={() => setEdit(null)}
              />
            ) : (
              <MessagePresetRow
                key={index}
                preset={preset}
                index={index}
                count={presets.length}
                onMove={(to) => changeList(() => actions.moveMessagePreset(index, to))}
                onEdit={() => setEdit({ index, draft: preset, message: null })}
                onDelete={() => changeList(() => actions.removeMessagePreset(index))}
              />
            ),
          )}
        </ul>
      )}
      <div className="space-y-1">
        <div className="flex items-center gap-2">
          <input
            aria-label="New preset message"
            placeholder="New preset message"
            className={fieldClass}
            value={newPreset}
            onChange={(event) => setNewPreset(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") addPreset();
            }}
          />
          <button type="button" className={cn(outlineButton, "shrink-0")} onClick={addPreset}>
            Add preset
          </button>
        </div>
        <SettingsAlert message={addMessage} />
      </div>
      <TickerDefaults />
    </SettingsSection>
  );
}
