// The system colour picker with its label; writes "#" and six lower-case hexadecimal digits.
// Output Manager also shows the chosen value beside it.
export function SettingsColourField({
  label,
  value,
  onChange,
  showValue = false,
}: {
  label: string;
  value: string;
  onChange: (colour: string) => void;
  showValue?: boolean;
}) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <input
        type="color"
        aria-label={label}
        value={value}
        onChange={(event) => onChange(event.target.value.toLowerCase())}
        className="h-8 w-10 cursor-pointer rounded border bg-transparent"
      />
      <span className="font-medium">{label}</span>
      {showValue && <span className="font-mono text-xs text-muted-foreground">{value}</span>}
    </label>
  );
}
