// The custom warning times of the timer defaults. Both fields are checked and written together
// when either is left; another window's change refills them.
import { useEffect, useState } from "react";
import { checkWarningTimes } from "../../lib/timerDefaults";
import { formatDurationClock } from "../../stores/programmeStore";
import { useSettings } from "../../stores/settingsStore";
import { SettingsAlert } from "./SettingsAlert";
import { SettingsClockField } from "./SettingsClockField";
import { SettingsRow } from "./SettingsRow";

export function CustomWarningPanel() {
  const { settings, actions } = useSettings();
  const { customAmberAt, customBlinkAt } = settings;
  const [amberText, setAmberText] = useState(() => formatDurationClock(customAmberAt));
  const [blinkText, setBlinkText] = useState(() => formatDurationClock(customBlinkAt));
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    setAmberText(formatDurationClock(customAmberAt));
    setBlinkText(formatDurationClock(customBlinkAt));
  }, [customAmberAt, customBlinkAt]);

  function check() {
    const result = checkWarningTimes(amberText, blinkText);
    setMessage(result.message);
    if (result.message !== null) return;
    actions.update(result.patch);
    // Shown as stored even when the values did not change ("5" reads 05:00).
    setAmberText(formatDurationClock(result.patch.customAmberAt));
    setBlinkText(formatDurationClock(result.patch.customBlinkAt));
  }

  return (
    <div
      role="group"
      aria-label="Custom warning defaults"
      className="space-y-3 rounded-md border p-4"
    >
      <h3 className="text-sm font-semibold">Custom warning defaults</h3>
      <div className="grid gap-4 sm:grid-cols-3">
        {[
          { label: "Amber starts at", text: amberText, setText: setAmberText },
          { label: "Blinking amber starts at", text: blinkText, setText: setBlinkText },
        ].map(({ label, text, setText }) => (
          <SettingsRow key={label} label={label}>
            <SettingsClockField label={label} value={text} onChange={setText} onCheck={check} />
          </SettingsRow>
        ))}
        <SettingsRow label="Overtime">
          <p className="py-2 text-sm font-medium text-red-600">Red + Blink</p>
        </SettingsRow>
      </div>
      <SettingsAlert message={message} />
    </div>
  );
}
