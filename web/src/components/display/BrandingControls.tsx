// "Branding and audience context" of the output settings dialog.
import { useStoredMediaUrl } from "../../lib/useStoredMedia";
import { BRAND_LABEL_MAX_LENGTH, type OutputSettings } from "../../stores/outputsStore";
import { LOGO_ACCEPT } from "./outputMediaFiles";
import { MediaField } from "./MediaField";
import { ChoiceButtons, ColourField, Section } from "./settingsControls";
import { SwitchRow } from "./SwitchRow";

interface BrandingControlsProps {
  look: OutputSettings;
  change: (patch: Partial<OutputSettings>) => void;
  logoMessage: string | null;
  onLogoFile: (file: File) => void;
}

export function BrandingControls({ look, change, logoMessage, onLogoFile }: BrandingControlsProps) {
  const logoUrl = useStoredMediaUrl(look.brandLogo?.mediaKey);
  return (
    <Section title="Branding and audience context">
      <MediaField
        title="Organisation logo"
        description="Optional PNG, JPEG or WebP. Maximum 1.5 MB; stored only on this device."
        chooseLabel={look.brandLogo ? "Replace logo" : "Upload logo"}
        accept={LOGO_ACCEPT}
        message={logoMessage}
        onFile={onLogoFile}
        chosen={Boolean(look.brandLogo)}
        onRemove={() => change({ brandLogo: null })}
        preview={
          logoUrl !== null && (
            <img src={logoUrl} alt="Brand preview" className="h-10 max-w-32 object-contain" />
          )
        }
      />
      <SwitchRow
        title="Programme information"
        description="Show the current item and what is next when a programme is live."
        label="Show programme information"
        checked={look.showProgrammeInfo}
        onChange={(showProgrammeInfo) => change({ showProgrammeInfo })}
      />
      <SwitchRow
        title="Current date and time"
        description="Show the device clock opposite the custom-message position."
        label="Show current date and time"
        checked={look.showCurrentTime}
        onChange={(showCurrentTime) => change({ showCurrentTime })}
      />
      {look.showCurrentTime && (
        <div className="space-y-2 pl-3">
          <ChoiceButtons
            label="Clock size"
            choices={[
              { value: "small", label: "Small" },
              { value: "medium", label: "Medium" },
              { value: "large", label: "Large" },
            ]}
            value={look.currentTimeSize}
            onChoose={(currentTimeSize) => change({ currentTimeSize })}
          />
          <ColourField
            label="Clock colour"
            value={look.currentTimeColour}
            onChange={(currentTimeColour) => change({ currentTimeColour })}
          />
          <p className="text-xs text-muted-foreground">
            Bottom message places the clock above the countdown; top message places it below.
          </p>
        </div>
      )}
      <SwitchRow
        title="Brand or event name"
        label="Show brand or event name"
        checked={look.showBrandLabel}
        onChange={(showBrandLabel) => change({ showBrandLabel })}
      />
      {look.showBrandLabel && (
        <input
          aria-label="Brand or event name"
          maxLength={BRAND_LABEL_MAX_LENGTH}
          placeholder="KORAVENT"
          value={look.brandLabel}
          onChange={(event) =>
            change({ brandLabel: event.target.value.slice(0, BRAND_LABEL_MAX_LENGTH) })
          }
          className="w-full rounded-md border bg-background px-3 py-2 text-sm"
        />
      )}
      <p className="text-xs text-muted-foreground">
        This label is stored on this device and rendered as plain text only.
      </p>
    </Section>
  );
}
