// A clock field (mm:ss) of the settings page. The owner holds the text, because its check may
// read other fields too; the check runs on leaving the field or on Enter.
import { cn } from "../../lib/utils";
import { fieldClass } from "../programmes/buttonStyles";

export function SettingsClockField({
  label,
  value,
  onChange,
  onCheck,
  className,
}: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  onCheck: () => void;
  className?: string;
}) {
  return (
    <input
      aria-label={label}
      placeholder="mm:ss"
      className={cn(fieldClass, "w-24 text-center font-mono tabular-nums", className)}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      onBlur={onCheck}
      onKeyDown={(event) => {
        if (event.key === "Enter") onCheck();
      }}
    />
  );
}
