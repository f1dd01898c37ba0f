// The settings page's "Guidance" section: the guided tour, started again on this page.
import { restartTour } from "../../lib/guidedTour";
import { secondaryButton } from "../updates/buttonStyles";
import { SettingsSection } from "./SettingsSection";

export function GuidanceSection() {
  return (
    <SettingsSection title="Guidance">
      <div className="flex flex-wrap items-center justify-between gap-3 rounded-md border p-4">
        <div>
          <p className="font-medium">Guided Koravent walkthrough</p>
          <p className="text-sm text-muted-foreground">Replay the app walkthrough.</p>
        </div>
        <button type="button" onClick={restartTour} className={secondaryButton}>
          Start guided tour
        </button>
      </div>
    </SettingsSection>
  );
}
