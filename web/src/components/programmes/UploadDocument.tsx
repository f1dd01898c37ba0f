// "Upload Document" in the New Programme menu: a running order read from a Word, Excel or PDF
// file becomes a draft, opened in the builder; what the operator should check follows in an
// alert, a failure stays under the button.
import { Upload } from "lucide-react";
import { useRef, useState, type ChangeEvent } from "react";
import {
  createProgrammeFromDocument,
  importWarningsAlert,
} from "../../lib/runningOrderImport/programmeFromDocument";
import { cn } from "../../lib/utils";
import { outlineButton } from "./buttonStyles";

// The builder opens first; the alert follows once it has drawn.
const ALERT_DELAY_MS = 50;

export function UploadDocument({
  workspace,
  onCreated,
}: {
  workspace: string | undefined;
  onCreated: (programmeId: string) => void;
}) {
  const input = useRef<HTMLInputElement>(null);
  const [reading, setReading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const read = async (event: ChangeEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    const file = field.files?.[0];
    if (file === undefined) return;
    setReading(true);
    setError(null);
    const outcome = await createProgrammeFromDocument(file, workspace);
    // Emptied, so choosing the same file again reads it again.
    field.value = "";
    setReading(false);
    if (!outcome.ok) return setError(outcome.error);
    onCreated(outcome.programme.id);
    if (outcome.warnings.length > 0) {
      const text = importWarningsAlert(outcome.warnings);
      window.setTimeout(() => window.alert(text), ALERT_DELAY_MS);
    }
  };

  return (
    <div>
      <button
        type="button"
        className={cn(outlineButton, "w-full justify-start")}
        disabled={reading}
        onClick={() => input.current?.click()}
      >
        <Upload className="size-4" aria-hidden />
        {reading ? "Reading document…" : "Upload Document"}
      </button>
      <input
        ref={input}
        type="file"
        accept=".docx,.xlsx,.pdf"
        className="hidden"
        tabIndex={-1}
        onChange={(event) => void read(event)}
      />
      <p className="mt-1 text-xs text-muted-foreground">
        Word, Excel or text-based PDF · works offline
      </p>
      {error !== null && (
        <p role="alert" className="mt-2 text-sm text-destructive">
          {error}
        </p>
      )}
    </div>
  );
}
