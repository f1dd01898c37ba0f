// "Display appearance" of the output settings dialog: theme, colours, transparency, background.
import { appearanceColours, type OutputSettings } from "../../stores/outputsStore";
import { BACKGROUND_ACCEPT } from "./outputMediaFiles";
import { ChoiceButtons, ColourField, FileChooser, Section, smallButton, Toggle } from "./settingsControls";

interface AppearanceControlsProps {
  look: OutputSettings;
  change: (patch: Partial<OutputSettings>) => void;
  backgroundMessage: string | null;
  onBackgroundFile: (file: File) => void;
}

export function AppearanceControls({
  look,
  change,
  backgroundMessage,
  onBackgroundFile,
}: AppearanceControlsProps) {
  return (
    <Section title="Display appearance">
      <ChoiceButtons
        label="Theme"
        choices={[
          { value: "dark", label: "Dark" },
          { value: "light", label: "Light" },
          { value: "custom", label: "Custom" },
        ]}
        value={look.appearance}
        onChoose={(appearance) =>
          change(
            appearance === "custom"
              ? { appearance }
              : { appearance, ...appearanceColours[appearance] },
          )
        }
      />
      <div className="flex flex-wrap gap-4">
        <ColourField
          label="Background"
          value={look.background}
          onChange={(background) => change({ appearance: "custom", background })}
        />
        <ColourField
          label="Text"
          value={look.foreground}
          onChange={(foreground) => change({ appearance: "custom", foreground })}
        />
      </div>
      <div className="flex items-center justify-between gap-3">
        <div>
          <div className="text-sm font-medium">Transparent overlay</div>
          <p className="text-xs text-muted-foreground">
            Removes the canvas background for capture and future NDI alpha output.
          </p>
        </div>
        <Toggle
          label="Use transparent output background"
          checked={look.transparentBackground}
          onChange={(transparentBackground) => change({ transparentBackground })}
        />
      </div>
      <p className="text-xs text-muted-foreground">
        Appearance applies only to this screen, so stage and audience displays can differ.
      </p>
      <div className="space-y-1">
        <div className="text-sm font-medium">Background media</div>
        <p className="text-xs text-muted-foreground">
          Add a local image or short muted looping video. It remains on this device.
        </p>
        <div className="flex flex-wrap items-start gap-2">
          <FileChooser
            label={look.backgroundMedia ? "Replace background" : "Choose background"}
            accept={BACKGROUND_ACCEPT}
            message={backgroundMessage}
            onFile={onBackgroundFile}
          />
          {look.backgroundMedia && (
            <button
              type="button"
              className={smallButton}
              onClick={() => change({ backgroundMedia: null, backgroundMediaType: null })}
            >
              Remove
            </button>
          )}
        </div>
      </div>
    </Section>
  );
}
