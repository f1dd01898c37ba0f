// The system colour picker with its label; writes "#" and six lower-case hexadecimal digits.
export function SettingsColourField({
  label,
  value,
  onChange,
}: {
  label: string;
  value: string;
  onChange: (colour: string) => void;
}) {
  return (
    <label className="inline-flex items-center gap-2 text-sm">
      <input
        type="color"
        aria-label={label}
        className="h-9 w-12 cursor-pointer rounded border bg-background p-1"
        value={value}
        onChange={(event) => onChange(event.target.value.toLowerCase())}
      />
      {label}
    </label>
  );
}
