// "Reset settings to default": the preferences only, at once; programmes, templates, reports,
// the theme and the account stay as they are.
import { useBriefNotice } from "../../lib/useBriefNotice";
import { useSettings } from "../../stores/settingsStore";
import { outlineButton } from "../programmes/buttonStyles";

const RESTORED_SHOWN_MS = 2_500;

export function ResetSettingsBlock() {
  const { actions } = useSettings();
  const [restored, showRestored] = useBriefNotice(RESTORED_SHOWN_MS);
  return (
    <div className="space-y-2">
      <div className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          className={outlineButton}
          onClick={() => {
            actions.resetAll();
            showRestored();
          }}
        >
          Reset settings to default
        </button>
        <span role="status" className="text-sm text-emerald-600">
          {restored ? "Settings restored" : ""}
        </span>
      </div>
      <p className="text-sm text-muted-foreground">
        Restores preferences only. Programmes, templates and session history are kept.
      </p>
    </div>
  );
}
