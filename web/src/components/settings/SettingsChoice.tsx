// A row of toggle buttons, one per option; the chosen one is marked as pressed and a click
// writes the option's value.
import type { ReactNode } from "react";
import { cn } from "../../lib/utils";

export interface SettingsOption<T> {
  value: T;
  label: string;
  icon?: ReactNode;
}

export function SettingsChoice<T extends string | number | boolean>({
  label,
  options,
  value,
  onChoose,
}: {
  // The group's accessible name.
  label: string;
  options: readonly SettingsOption<T>[];
  value: T;
  onChoose: (value: T) => void;
}) {
  return (
    <div role="group" aria-label={label} className="flex flex-wrap gap-2">
      {options.map((option) => (
        <button
          key={String(option.value)}
          type="button"
          aria-pressed={option.value === value}
          className={cn(
            "inline-flex items-center gap-1.5 rounded-md border px-3 py-1.5 text-sm font-medium hover:bg-accent",
            option.value === value && "border-primary bg-primary/10 text-primary",
          )}
          onClick={() => onChoose(option.value)}
        >
          {option.icon}
          {option.label}
        </button>
      ))}
    </div>
  );
}
