// The settings page's "Timer defaults": what new timers and outputs start with.
import { quickTimerSeconds } from "../../lib/timerDefaults";
import { useSettings, type WarningColours } from "../../stores/settingsStore";
import { outlineButton } from "../programmes/buttonStyles";
import { DurationField } from "../ui/DurationField";
import { CustomWarningPanel } from "./CustomWarningPanel";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsColourField } from "./SettingsColourField";
import { SettingsRow } from "./SettingsRow";
import { SettingsSection } from "./SettingsSection";

const colourFields: readonly { key: keyof WarningColours; label: string }[] = [
  { key: "green", label: "Normal / Green" },
  { key: "amber", label: "Warning / Amber" },
  { key: "red", label: "Overtime / Red" },
];

export function TimerDefaultsSection() {
  const { settings, actions } = useSettings();
  return (
    <SettingsSection
      title="Timer defaults"
      hint="Applies to new timers and outputs. Timers already running are never changed."
    >
      <SettingsRow label="Default quick timer">
        <DurationField
          label="Default quick timer duration"
          seconds={settings.defaultQuickTimerSeconds}
          positiveOnly
          onCommit={(seconds) =>
            actions.update({ defaultQuickTimerSeconds: quickTimerSeconds(seconds) })
          }
        />
      </SettingsRow>
      <SettingsRow
        label="Warning mode"
        hint="Koravent automatically adjusts warnings based on the timer duration."
      >
        <SettingsChoice
          label="Warning mode"
          options={[
            { value: "automatic", label: "Automatic — Recommended" },
            { value: "custom", label: "Custom" },
          ]}
          value={settings.warningMode}
          onChoose={(warningMode) => actions.update({ warningMode })}
        />
      </SettingsRow>
      {settings.warningMode === "custom" && <CustomWarningPanel />}
      <SettingsRow
        label="Warning colours"
        hint="Defaults only — an output that sets its own colours keeps them."
      >
        <div className="flex flex-wrap items-center gap-4">
          {colourFields.map(({ key, label }) => (
            <SettingsColourField
              key={key}
              label={label}
              value={settings.colours[key]}
              onChange={(colour) =>
                actions.update({ colours: { ...settings.colours, [key]: colour } })
              }
            />
          ))}
          <button type="button" className={outlineButton} onClick={actions.restoreDefaultColours}>
            Restore default colours
          </button>
        </div>
      </SettingsRow>
      <SettingsRow
        label="Warning pulse"
        hint="Pulses the timer digits only — never the whole screen."
      >
        <SettingsChoice
          label="Warning pulse"
          options={[
            { value: true, label: "On" },
            { value: false, label: "Off" },
          ]}
          value={settings.warningPulse}
          onChoose={(warningPulse) => actions.update({ warningPulse })}
        />
      </SettingsRow>
    </SettingsSection>
  );
}
