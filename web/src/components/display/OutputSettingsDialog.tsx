import { useState } from "react";
import { useSettings } from "../../stores/settingsStore";
import { plainButton, primaryButton } from "../pace/PaceModal";
import { Modal } from "../ui/Modal";
import { AppearanceControls } from "./AppearanceControls";
import { BrandingControls } from "./BrandingControls";
import { MessageControls, WarningColourControls } from "./MessageControls";
import { OutputCanvas } from "./OutputCanvas";
import { takeBackgroundFile, takeLogoFile } from "./outputMediaFiles";
import {
  effectiveOutputSettings,
  freshDefaultSettings,
  useOutputs,
  type Output,
  type OutputSettings,
} from "../../stores/outputsStore";
import { TimerControls } from "./TimerControls";

interface OutputSettingsDialogProps {
  output: Output | null;
  onClose: () => void;
}

// The look of one output. Every control writes straight to the outputs store; the dialog holds
// only the two file messages.
export function OutputSettingsDialog({ output, onClose }: OutputSettingsDialogProps) {
  if (output === null) return null;
  return <OutputSettingsBody outputId={output.id} fallback={output} onClose={onClose} />;
}

function OutputSettingsBody({
  outputId,
  fallback,
  onClose,
}: {
  outputId: string;
  fallback: Output;
  onClose: () => void;
}) {
  const { outputs, actions } = useOutputs();
  const { settings } = useSettings();
  const [logoMessage, setLogoMessage] = useState<string | null>(null);
  const [backgroundMessage, setBackgroundMessage] = useState<string | null>(null);
  const output = outputs.find((candidate) => candidate.id === outputId) ?? fallback;
  const look = effectiveOutputSettings(output, settings);
  const change = (patch: Partial<OutputSettings>) => actions.updateSettings(outputId, patch);

  const onLogoFile = (file: File) => {
    setLogoMessage(null);
    void takeLogoFile(file).then((taken) => {
      if (taken.ok) change({ brandLogo: taken.value });
      else setLogoMessage(taken.error);
    });
  };
  const onBackgroundFile = (file: File) => {
    setBackgroundMessage(null);
    void takeBackgroundFile(file).then((taken) => {
      if (taken.ok)
        change({ backgroundMedia: taken.value.media, backgroundMediaType: taken.value.type });
      else setBackgroundMessage(taken.error);
    });
  };

  return (
    <Modal
      title={`${output.name} — Output Settings`}
      onClose={onClose}
      className="max-h-[85vh] max-w-5xl overflow-y-auto"
    >
      <div className="mt-4 grid gap-8 md:grid-cols-[2fr_3fr]">
        <TimerControls
          output={output}
          look={look}
          change={change}
          rename={(name) => actions.rename(outputId, name)}
          applyPreset={(preset) => actions.applyPreset(outputId, preset)}
        />
        <div className="space-y-6">
          <section className="space-y-2">
            <h3 className="text-sm font-semibold">Preview</h3>
            <div className="aspect-video w-full overflow-hidden rounded-md border">
              <OutputCanvas outputId={outputId} variant="preview" />
            </div>
          </section>
          <AppearanceControls
            look={look}
            change={change}
            backgroundMessage={backgroundMessage}
            onBackgroundFile={onBackgroundFile}
          />
          <BrandingControls
            look={look}
            change={change}
            logoMessage={logoMessage}
            onLogoFile={onLogoFile}
          />
          <WarningColourControls look={look} change={change} />
          <MessageControls look={look} change={change} />
        </div>
      </div>
      <div className="mt-6 flex justify-end gap-2">
        <button
          type="button"
          className={plainButton}
          onClick={() => actions.updateSettings(outputId, freshDefaultSettings())}
        >
          Reset to defaults
        </button>
        <button type="button" className={primaryButton} onClick={onClose}>
          Done
        </button>
      </div>
    </Modal>
  );
}
