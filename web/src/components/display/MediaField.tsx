// A stored picture or video of the output settings dialog: a file chooser and, once one is
// chosen, its preview (if any) and the way to remove it.
import type { ReactNode } from "react";
import { FileChooser, smallButton } from "./settingsControls";

interface MediaFieldProps {
  title: string;
  description: string;
  chooseLabel: string;
  accept: string;
  message: string | null;
  onFile: (file: File) => void;
  chosen: boolean;
  onRemove: () => void;
  // Shown before the remove button while a file is chosen.
  preview?: ReactNode;
}

export function MediaField({
  title,
  description,
  chooseLabel,
  accept,
  message,
  onFile,
  chosen,
  onRemove,
  preview,
}: MediaFieldProps) {
  return (
    <div className="space-y-1">
      <div className="text-sm font-medium">{title}</div>
      <p className="text-xs text-muted-foreground">{description}</p>
      <div className="flex flex-wrap items-start gap-2">
        <FileChooser label={chooseLabel} accept={accept} message={message} onFile={onFile} />
        {chosen && (
          <>
            {preview}
            <button type="button" className={smallButton} onClick={onRemove}>
              Remove
            </button>
          </>
        )}
      </div>
    </div>
  );
}
