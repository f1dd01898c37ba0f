// "Default ticker behaviour": the message options of every output that has not set its own.
import {
  messageSizeChoices,
  tickerPositionChoices,
  tickerSpeedChoices,
} from "../../lib/tickerChoices";
import { useSettings } from "../../stores/settingsStore";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsRow } from "./SettingsRow";

export function TickerDefaults() {
  const { settings, actions } = useSettings();
  return (
    <div className="space-y-4 border-t pt-4">
      <div className="space-y-1">
        <h3 className="text-sm font-semibold">Default ticker behaviour</h3>
        <p className="text-sm text-muted-foreground">
          Used by outputs that have not set their own message options in Output Manager.
        </p>
      </div>
      <div className="grid gap-4 sm:grid-cols-3">
        <SettingsRow label="Ticker speed">
          <SettingsChoice
            label="Ticker speed"
            options={tickerSpeedChoices}
            value={settings.tickerSpeed}
            onChoose={(tickerSpeed) => actions.update({ tickerSpeed })}
          />
        </SettingsRow>
        <SettingsRow label="Message size">
          <SettingsChoice
            label="Message size"
            options={messageSizeChoices}
            value={settings.messageSize}
            onChoose={(messageSize) => actions.update({ messageSize })}
          />
        </SettingsRow>
        <SettingsRow label="Ticker position">
          <SettingsChoice
            label="Ticker position"
            options={tickerPositionChoices}
            value={settings.tickerPosition}
            onChoose={(tickerPosition) => actions.update({ tickerPosition })}
          />
        </SettingsRow>
      </div>
    </div>
  );
}
