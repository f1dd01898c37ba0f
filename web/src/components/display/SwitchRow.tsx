// A titled switch of the output settings dialog, with an optional line that explains it.
import { Toggle } from "./settingsControls";

export function SwitchRow({
  title,
  description,
  label,
  checked,
  onChange,
}: {
  title: string;
  description?: string;
  label: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <div className="flex items-center justify-between gap-3">
      <div>
        <div className="text-sm font-medium">{title}</div>
        {description && <p className="text-xs text-muted-foreground">{description}</p>}
      </div>
      <Toggle label={label} checked={checked} onChange={onChange} />
    </div>
  );
}
