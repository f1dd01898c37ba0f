// The start time with a list of quarter hours; times before the minimum cannot be chosen.
import { Clock } from "lucide-react";
import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { cn } from "../../lib/utils";
import { formatClockText, useSettings } from "../../stores/settingsStore";
import { fieldClass, iconButton } from "./buttonStyles";
import { quarterHours } from "./calendarMonth";
import { usePopover } from "./usePopover";

const SCROLL_OFFSET_PX = 80;

interface TimePickerProps {
  value: string;
  min?: string;
  onChange(time: string): void;
}

export function TimePicker({ value, min, onChange }: TimePickerProps) {
  const { settings } = useSettings();
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  const box = usePopover<HTMLDivElement>(open, close);
  const list = useRef<HTMLUListElement>(null);
  const isBefore = (time: string) => min !== undefined && time < min.padStart(5, "0");

  useLayoutEffect(() => {
    if (!open || list.current === null) return;
    const anchor =
      quarterHours.find((time) => time === value) ??
      quarterHours.find((time) => !isBefore(time));
    const entry = list.current.querySelector<HTMLElement>(`[data-time="${anchor}"]`);
    if (entry) list.current.scrollTop = entry.offsetTop - SCROLL_OFFSET_PX;
    // Scrolled once per opening only.
  }, [open]);

  return (
    <div className="relative flex gap-1" ref={box}>
      <input
        id="programme-start-time"
        type="time"
        className={fieldClass}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
      <button
        type="button"
        className={cn(iconButton, "size-9 border")}
        aria-label="Open time picker"
        title="Open time picker"
        onClick={() => setOpen((was) => !was)}
      >
        <Clock className="size-4" aria-hidden />
      </button>
      {open && (
        <ul
          ref={list}
          className="absolute top-full left-0 z-40 mt-1 max-h-64 w-40 overflow-y-auto rounded-lg border bg-popover p-1 text-popover-foreground shadow-lg"
        >
          {quarterHours.map((time) => (
            <li key={time} data-time={time}>
              <button
                type="button"
                disabled={isBefore(time)}
                className={cn(
                  "w-full rounded-md px-3 py-1 text-left text-sm hover:bg-accent disabled:cursor-not-allowed disabled:line-through disabled:opacity-40",
                  time === value && "bg-primary text-primary-foreground hover:bg-primary",
                )}
                onClick={() => {
                  onChange(time);
                  setOpen(false);
                }}
              >
                {formatClockText(time, settings.timeFormat)}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
