// A duration typed as minutes, m:ss or h:mm:ss. The typed text is read when the field is left:
// a valid duration is stored, anything else gives the stored value back. With `positiveOnly` a
// zero duration gives the stored value back too: a preference has no use for nothing.
import { useRef, useState } from "react";
import { cn } from "../../lib/utils";
import { formatDurationClock, parseDuration } from "../../stores/programmeStore";
import { fieldClass } from "../programmes/buttonStyles";

interface DurationFieldProps {
  seconds: number;
  label: string;
  onCommit: (seconds: number) => void;
  positiveOnly?: boolean;
  className?: string;
}

export function DurationField({
  seconds,
  label,
  onCommit,
  positiveOnly = false,
  className,
}: DurationFieldProps) {
  const [editing, setEditing] = useState<string | null>(null);
  const dropped = useRef(false);

  const commit = () => {
    const drop = dropped.current;
    dropped.current = false;
    if (editing === null || drop) return setEditing(null);
    const parsed = parseDuration(editing);
    setEditing(null);
    if (parsed === null || (positiveOnly && parsed <= 0)) return;
    onCommit(parsed);
  };

  return (
    <input
      aria-label={label}
      className={cn(fieldClass, "w-24 text-center font-mono tabular-nums", className)}
      value={editing ?? formatDurationClock(seconds)}
      onFocus={(event) => {
        setEditing(formatDurationClock(seconds));
        event.currentTarget.select();
      }}
      onChange={(event) => setEditing(event.target.value)}
      onBlur={commit}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
        if (event.key === "Escape") {
          dropped.current = true;
          event.currentTarget.blur();
        }
      }}
    />
  );
}
