import { useState } from "react";
import { OutputCanvas } from "../display/OutputCanvas";
import { OutputSettingsDialog } from "../display/OutputSettingsDialog";
import { useOutput } from "../../stores/outputsStore";
import { panelClass, plainButton } from "./buttons";

const STAGE_DISPLAY = "stage-display";

// What the stage display shows right now, with its look one click away.
export function OutputPreviewPanel() {
  const { output } = useOutput(STAGE_DISPLAY);
  const [styling, setStyling] = useState(false);
  return (
    <section className={panelClass} aria-labelledby="output-preview-heading">
      <div className="flex items-center justify-between gap-2">
        <h2 id="output-preview-heading" className="font-semibold">
          Output Preview
        </h2>
        <button type="button" className={plainButton} onClick={() => setStyling(true)}>
          Background &amp; style
        </button>
      </div>
      <div className="mt-3 aspect-video w-full overflow-hidden rounded-md border">
        <OutputCanvas outputId={STAGE_DISPLAY} variant="preview" />
      </div>
      <OutputSettingsDialog output={styling ? output : null} onClose={() => setStyling(false)} />
    </section>
  );
}
