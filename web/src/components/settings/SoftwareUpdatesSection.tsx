// The settings page's "Software updates" section: the running version, a manual check and the
// install of a found update, both held while the timer or a programme is active.
import { useState } from "react";
import { checkForUpdates, type UpdateCheckResult } from "../../lib/updater";
import { useUpdateInstall } from "../../lib/useUpdateInstall";
import { SETTINGS_BUSY_TEXT, settingsCheckText } from "../../lib/updateTexts";
import { cn } from "../../lib/utils";
import { webUiVersion } from "../../lib/version";
import { primaryButton, secondaryButton } from "../updates/buttonStyles";
import { SessionActiveNotice } from "./SessionActiveNotice";
import { SettingsSection } from "./SettingsSection";
import { useSessionActive } from "./useSessionActive";

const FAILURE_TEXT = "Couldn't install the update. Check your connection and try again.";

export function SoftwareUpdatesSection() {
  const sessionActive = useSessionActive();
  const [checking, setChecking] = useState(false);
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const { installing, error, install } = useUpdateInstall(FAILURE_TEXT);
  const update = result?.kind === "available" ? result : null;

  const check = async () => {
    setChecking(true);
    const found = await checkForUpdates();
    setChecking(false);
    setResult(found);
  };

  return (
    <SettingsSection title="Software updates">
      <div className="space-y-3 rounded-md border p-4">
        <p className="font-medium">Koravent {webUiVersion}</p>
        <p className="text-sm text-muted-foreground">Check for a newer signed release.</p>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            onClick={() => void check()}
            disabled={checking || installing || sessionActive}
            className={secondaryButton}
          >
            {checking ? "Checking…" : "Check for updates"}
          </button>
          {update !== null && (
            <button
              type="button"
              onClick={() => {
                if (!sessionActive) void install(update.version);
              }}
              disabled={installing || sessionActive}
              className={primaryButton}
            >
              {installing ? "Installing…" : "Install and restart"}
            </button>
          )}
        </div>
        {sessionActive && <SessionActiveNotice text={SETTINGS_BUSY_TEXT} />}
        {result !== null && (
          <p
            className={cn(
              "text-sm",
              update !== null ? "font-medium text-primary" : "text-muted-foreground",
            )}
          >
            {settingsCheckText(result)}
          </p>
        )}
        {installing && <p className="text-sm">Installing update…</p>}
        {error !== null && (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        )}
      </div>
    </SettingsSection>
  );
}
