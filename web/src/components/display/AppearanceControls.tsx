// "Display appearance" of the output settings dialog: theme, colours, transparency, background.
import { appearanceColours, type OutputSettings } from "../../stores/outputsStore";
import { BACKGROUND_ACCEPT } from "./outputMediaFiles";
import { MediaField } from "./MediaField";
import { ChoiceButtons, ColourField, Section } from "./settingsControls";
import { SwitchRow } from "./SwitchRow";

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
      <SwitchRow
        title="Transparent overlay"
        description="Removes the canvas background for capture and future NDI alpha output."
        label="Use transparent output background"
        checked={look.transparentBackground}
        onChange={(transparentBackground) => change({ transparentBackground })}
      />
      <p className="text-xs text-muted-foreground">
        Appearance applies only to this screen, so stage and audience displays can differ.
      </p>
      <MediaField
        title="Background media"
        description="Add a local image or short muted looping video. It remains on this device."
        chooseLabel={look.backgroundMedia ? "Replace background" : "Choose background"}
        accept={BACKGROUND_ACCEPT}
        message={backgroundMessage}
        onFile={onBackgroundFile}
        chosen={Boolean(look.backgroundMedia)}
        onRemove={() => change({ backgroundMedia: null, backgroundMediaType: null })}
      />
    </Section>
  );
}
