// "Warning colours" and "Message" of the output settings dialog.
import {
  messageSizeChoices,
  tickerPositionChoices,
  tickerSpeedChoices,
} from "../../lib/tickerChoices";
import { tickerChange, type OutputSettings } from "../../stores/outputsStore";
import { ChoiceButtons, ColourField, Section } from "./settingsControls";

interface LookProps {
  look: OutputSettings;
  change: (patch: Partial<OutputSettings>) => void;
}

const warningStages = [
  { key: "green", label: "Green" },
  { key: "amber", label: "Amber" },
  { key: "red", label: "Red" },
] as const;

// Each picker sends the whole triple, so the output's colours stop following the settings.
export function WarningColourControls({ look, change }: LookProps) {
  return (
    <Section title="Warning colours">
      <div className="flex flex-wrap gap-4">
        {warningStages.map(({ key, label }) => (
          <ColourField
            key={key}
            label={label}
            value={look.colours[key]}
            onChange={(colour) => change({ colours: { ...look.colours, [key]: colour } })}
          />
        ))}
      </div>
    </Section>
  );
}

// Each control sends all three ticker fields, so changing one never moves the other two.
export function MessageControls({ look, change }: LookProps) {
  return (
    <Section title="Message">
      <ChoiceButtons
        label="Ticker position"
        choices={tickerPositionChoices}
        value={look.tickerPosition}
        onChoose={(tickerPosition) => change(tickerChange(look, { tickerPosition }))}
      />
      <ChoiceButtons
        label="Ticker speed"
        choices={tickerSpeedChoices}
        value={look.tickerSpeed}
        onChoose={(tickerSpeed) => change(tickerChange(look, { tickerSpeed }))}
      />
      <ChoiceButtons
        label="Message size"
        choices={messageSizeChoices}
        value={look.messageSize}
        onChoose={(messageSize) => change(tickerChange(look, { messageSize }))}
      />
    </Section>
  );
}
