// Left column of the output settings dialog: name, preset and the countdown's type and place.
import { cn } from "../../lib/utils";
import {
  OutputPreset,
  readyPresetIds,
  timerPositions,
  type Output,
  type OutputSettings,
  type TimerPosition,
} from "../../stores/outputsStore";
import { ChoiceButtons, Section, smallButton, type Choice } from "./settingsControls";

interface TimerControlsProps {
  output: Output;
  look: OutputSettings;
  change: (patch: Partial<OutputSettings>) => void;
  rename: (name: string) => void;
  applyPreset: (preset: (typeof readyPresetIds)[number]) => void;
}

const fonts: Choice<OutputSettings["font"]>[] = [
  { value: "mono", label: "Mono" },
  { value: "sans", label: "Sans" },
  { value: "condensed", label: "Condensed" },
  { value: "serif", label: "Serif" },
];
const weights: Choice<OutputSettings["fontWeight"]>[] = [
  { value: 400, label: "Regular" },
  { value: 600, label: "Semibold" },
  { value: 800, label: "Bold" },
];
const sizes: Choice<OutputSettings["timerSize"]>[] = [
  { value: "small", label: "Small" },
  { value: "medium", label: "Medium" },
  { value: "large", label: "Large" },
  { value: "xlarge", label: "Extra Large" },
];

export function positionName(position: TimerPosition): string {
  const words = position.split("-").join(" ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

export function TimerControls({ output, look, change, rename, applyPreset }: TimerControlsProps) {
  const presetChoices = [
    ...readyPresetIds.map((id) => ({ value: id as string, label: OutputPreset[id].label })),
    ...(output.preset === "custom" ? [{ value: "custom", label: "Custom" }] : []),
  ];
  return (
    <div className="space-y-6">
      <Section title="Output name">
        <input
          key={output.id + output.name}
          aria-label="Output name"
          defaultValue={output.name}
          onBlur={(event) => rename(event.target.value)}
          className="w-full rounded-md border bg-background px-3 py-2 text-sm"
        />
      </Section>
      <Section title="Display preset">
        <ChoiceButtons
          label="Display preset"
          choices={presetChoices}
          value={output.preset}
          onChoose={(id) => {
            if (id !== "custom") applyPreset(id as (typeof readyPresetIds)[number]);
          }}
        />
      </Section>
      <Section title="Timer">
        <ChoiceButtons label="Font" choices={fonts} value={look.font} onChoose={(font) => change({ font })} />
        <ChoiceButtons
          label="Font weight"
          choices={weights}
          value={look.fontWeight}
          onChoose={(fontWeight) => change({ fontWeight })}
        />
        <ChoiceButtons
          label="Timer size"
          choices={sizes}
          value={look.timerSize}
          onChoose={(timerSize) => change({ timerSize })}
        />
        <label className="flex items-center gap-3 text-sm">
          <input
            type="range"
            aria-label="Fine size adjustment"
            min={60}
            max={160}
            step={5}
            value={Math.round(look.timerScale * 100)}
            onChange={(event) => change({ timerScale: Number(event.target.value) / 100 })}
            className="flex-1"
          />
          <span className="w-12 text-right tabular-nums">{Math.round(look.timerScale * 100)}%</span>
        </label>
        <div className="space-y-1">
          <div className="text-xs font-medium text-muted-foreground">Timer position</div>
          <div className="grid w-36 grid-cols-3 gap-1">
            {timerPositions.map((position) => (
              <button
                key={position}
                type="button"
                aria-label={positionName(position)}
                aria-pressed={look.timerPosition === position}
                onClick={() => change({ timerPosition: position })}
                className={cn(
                  smallButton,
                  "h-10 px-0",
                  look.timerPosition === position && "border-primary bg-primary/10 text-primary",
                )}
              >
                {position === "centre" ? "•" : ""}
              </button>
            ))}
          </div>
          <div className="text-sm">{positionName(look.timerPosition)}</div>
        </div>
      </Section>
    </div>
  );
}
