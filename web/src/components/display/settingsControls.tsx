// The small controls of the output settings dialog: sections, choice buttons, switches,
// colour pickers and file choosers.
import type { ReactNode } from "react";
import { cn } from "../../lib/utils";
import { SettingsColourField } from "../settings/SettingsColourField";

export function Section({
  title,
  description,
  children,
}: {
  title: string;
  description?: string;
  children?: ReactNode;
}) {
  return (
    <section className="space-y-2">
      <h3 className="text-sm font-semibold">{title}</h3>
      {description && <p className="text-xs text-muted-foreground">{description}</p>}
      {children}
    </section>
  );
}

const choiceButton = "rounded-md border px-3 py-1.5 text-sm font-medium hover:bg-accent";
const chosen = "border-primary bg-primary/10 text-primary";

export interface Choice<T> {
  value: T;
  label: string;
}

export function ChoiceButtons<T extends string | number>({
  label,
  choices,
  value,
  onChoose,
}: {
  label: string;
  choices: readonly Choice<T>[];
  value: T;
  onChoose: (value: T) => void;
}) {
  return (
    <div className="space-y-1">
      <div className="text-xs font-medium text-muted-foreground">{label}</div>
      <div role="group" aria-label={label} className="flex flex-wrap gap-2">
        {choices.map((choice) => (
          <button
            key={String(choice.value)}
            type="button"
            aria-pressed={choice.value === value}
            className={cn(choiceButton, choice.value === value && chosen)}
            onClick={() => onChoose(choice.value)}
          >
            {choice.label}
          </button>
        ))}
      </div>
    </div>
  );
}

export function Toggle({
  label,
  checked,
  onChange,
}: {
  label: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      onClick={() => onChange(!checked)}
      className={cn(
        "relative inline-flex h-6 w-11 shrink-0 items-center rounded-full transition-colors",
        checked ? "bg-primary" : "bg-muted",
      )}
    >
      <span
        className={cn(
          "inline-block h-5 w-5 rounded-full bg-background shadow transition-transform",
          checked ? "translate-x-5" : "translate-x-0.5",
        )}
      />
    </button>
  );
}

export function ColourField(props: {
  label: string;
  value: string;
  onChange: (colour: string) => void;
}) {
  return <SettingsColourField {...props} showValue />;
}

// A file chooser shown as a button; it is emptied after each choice so the same file can be
// chosen again, and its message appears under it.
export function FileChooser({
  label,
  accept,
  message,
  onFile,
}: {
  label: string;
  accept: string;
  message: string | null;
  onFile: (file: File) => void;
}) {
  return (
    <div className="space-y-1">
      <label className={cn(choiceButton, "inline-block cursor-pointer")}>
        {label}
        <input
          type="file"
          accept={accept}
          className="sr-only"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            if (file) onFile(file);
          }}
        />
      </label>
      {message !== null && (
        <p role="alert" className="text-xs text-destructive">
          {message}
        </p>
      )}
    </div>
  );
}

export const smallButton = choiceButton;
