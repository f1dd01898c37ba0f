// The settings page's "Report branding" section: the logo and colour that brand the service
// reports, and a line that says how the next report will look. The organisation's name is
// never edited here; it only arrives with restored or earlier settings.
import { useState } from "react";
import { browserLogoCodec, processLogo, REPORT_LOGO_ACCEPT } from "../../lib/reportLogo";
import { useSettings } from "../../stores/settingsStore";
import { FileChooser, smallButton } from "../display/settingsControls";
import { SettingsAlert } from "./SettingsAlert";
import { SettingsColourField } from "./SettingsColourField";
import { SettingsRow } from "./SettingsRow";
import { SettingsSection } from "./SettingsSection";

export function ReportBrandingSection() {
  const { settings, actions } = useSettings();
  const [error, setError] = useState<string | null>(null);
  const name = settings.organisationName;
  const logo = settings.organisationLogoDataUrl;

  async function takeLogo(file: File) {
    const outcome = await processLogo(file, browserLogoCodec);
    if (!outcome.ok) {
      setError(outcome.error);
      return;
    }
    setError(null);
    actions.update({ organisationLogoDataUrl: outcome.dataUrl });
  }

  return (
    <SettingsSection
      title="Report branding"
      hint={`Logo and colour used on ${name || "your organisation"} reports. These visual assets stay on this device.`}
    >
      <SettingsRow
        label="Organisation logo"
        hint="Optional PNG, JPEG or WebP. Koravent resizes it locally before storing it."
      >
        <div className="flex flex-wrap items-start gap-3">
          <FileChooser
            label={logo === null ? "Upload logo" : "Replace logo"}
            accept={REPORT_LOGO_ACCEPT}
            message={null}
            onFile={(file) => void takeLogo(file)}
          />
          {logo !== null && (
            <>
              <img
                src={logo}
                alt="Organisation logo preview"
                className="h-12 max-w-48 rounded border bg-white object-contain p-1"
              />
              <button
                type="button"
                className={smallButton}
                onClick={() => {
                  setError(null);
                  actions.update({ organisationLogoDataUrl: null });
                }}
              >
                Remove
              </button>
            </>
          )}
        </div>
      </SettingsRow>
      <SettingsAlert message={error} />
      <SettingsRow label="Report colour" hint="Applied to report headings and highlights.">
        <SettingsColourField
          label="Primary report colour"
          value={settings.reportAccentColor}
          onChange={(colour) => actions.update({ reportAccentColor: colour })}
        />
      </SettingsRow>
      <p className="text-sm text-muted-foreground">
        Report preview: <strong className="text-foreground">{name || "Koravent"}</strong>
        {logo === null ? " without a logo" : " with your logo"}.
      </p>
    </SettingsSection>
  );
}
