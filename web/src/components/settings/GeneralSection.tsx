// The settings page's "General" section: the detected time zone, the look of the operator
// windows, the clock format and how durations are typed.
import { Monitor, Moon, Sun } from "lucide-react";
import { formatDurationClock, parseDuration } from "../../lib/programmeTime";
import { setThemeChoice, useTheme, type ThemeChoice } from "../../lib/theme";
import { formatTimeOfDay, useSettings, type TimeFormat } from "../../stores/settingsStore";
import { fieldClass } from "../programmes/buttonStyles";
import { SettingsChoice, type SettingsOption } from "./SettingsChoice";
import { SettingsRow } from "./SettingsRow";
import { SettingsSection } from "./SettingsSection";

const themeOptions: readonly SettingsOption<ThemeChoice>[] = [
  { value: "system", label: "Follow computer", icon: <Monitor className="size-4" aria-hidden /> },
  { value: "light", label: "Light", icon: <Sun className="size-4" aria-hidden /> },
  { value: "dark", label: "Dark", icon: <Moon className="size-4" aria-hidden /> },
];

const timeFormatOptions: readonly SettingsOption<TimeFormat>[] = [
  { value: "24h", label: "24-hour" },
  { value: "12h", label: "12-hour" },
];

// Read with the same parser the duration fields use, so the example cannot drift from them.
const DURATION_EXAMPLE = `20 = ${formatDurationClock(parseDuration("20") ?? 0)}`;

export function GeneralSection() {
  const { settings, actions } = useSettings();
  const theme = useTheme();
  return (
    <SettingsSection title="General">
      <SettingsRow
        label="System timezone"
        hint="Detected automatically from this computer and used for reports and scheduled activity."
      >
        <input
          aria-label="System timezone"
          className={fieldClass}
          value={settings.systemTimeZone}
          readOnly
        />
      </SettingsRow>
      <SettingsRow
        label="Appearance"
        hint="Changes the Koravent controls only. Stage displays remain dark for maximum contrast."
      >
        <SettingsChoice
          label="Appearance"
          options={themeOptions}
          value={theme}
          onChoose={setThemeChoice}
        />
      </SettingsRow>
      <SettingsRow
        label="Time format"
        hint={`Clock times such as programme start and planned finish show as ${formatTimeOfDay(14, 30, settings.timeFormat)}. Countdown timers are unaffected.`}
      >
        <SettingsChoice
          label="Time format"
          options={timeFormatOptions}
          value={settings.timeFormat}
          onChoose={(timeFormat) => actions.update({ timeFormat })}
        />
      </SettingsRow>
      <SettingsRow
        label="Duration entry"
        hint="Fast entry stays in minutes — typing 20 means 20 minutes. Use mm:ss for finer control."
      >
        <p className="font-mono text-sm">{DURATION_EXAMPLE}</p>
      </SettingsRow>
    </SettingsSection>
  );
}
