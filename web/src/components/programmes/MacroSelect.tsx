// The ProPresenter macro fired when an item becomes current.
import type { ProPresenterMacro } from "../../lib/propresenter";
import { cn } from "../../lib/utils";
import { fieldClass } from "./buttonStyles";

interface MacroSelectProps {
  value: string | undefined;
  macros: readonly ProPresenterMacro[];
  label: string;
  onChange(macroId: string): void;
}

export function MacroSelect({ value, macros, label, onChange }: MacroSelectProps) {
  const saved = value ?? "";
  const unavailable = saved !== "" && !macros.some((macro) => macro.id === saved);
  return (
    <label className="flex items-center gap-2 text-sm">
      <span className="text-muted-foreground">ProPresenter</span>
      <select
        aria-label={label}
        className={cn(fieldClass, "w-auto")}
        value={saved}
        onChange={(event) => onChange(event.target.value)}
      >
        <option value="">No macro</option>
        {unavailable && <option value={saved}>Saved macro — unavailable</option>}
        {macros.map((macro) => (
          <option key={macro.id} value={macro.id}>
            {macro.name}
          </option>
        ))}
      </select>
    </label>
  );
}
