// The programme date with a Monday-first calendar; days before the minimum cannot be chosen.
import { CalendarDays, ChevronLeft, ChevronRight } from "lucide-react";
import { useCallback, useState } from "react";
import { cn } from "../../lib/utils";
import { fieldClass, iconButton } from "./buttonStyles";
import { monthGrid } from "./calendarMonth";
import { usePopover } from "./usePopover";

const WEEKDAYS = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"];

interface DatePickerProps {
  value: string;
  today: string;
  min?: string;
  onChange(date: string): void;
}

function monthOf(date: string): { year: number; month: number } {
  const [year, month] = date.split("-").map(Number);
  return { year: year!, month: month! - 1 };
}

export function DatePicker({ value, today, min, onChange }: DatePickerProps) {
  const [open, setOpen] = useState(false);
  const [shown, setShown] = useState(() => monthOf(value || today));
  const close = useCallback(() => setOpen(false), []);
  const box = usePopover<HTMLDivElement>(open, close);

  const step = (months: number) =>
    setShown(({ year, month }) => {
      const next = new Date(year, month + months, 1);
      return { year: next.getFullYear(), month: next.getMonth() };
    });
  const title = new Date(shown.year, shown.month, 1).toLocaleDateString("en-GB", {
    month: "long",
    year: "numeric",
  });

  return (
    <div className="relative flex gap-1" ref={box}>
      <input
        id="programme-date"
        type="date"
        className={fieldClass}
        value={value}
        min={min}
        onChange={(event) => onChange(event.target.value)}
      />
      <button
        type="button"
        className={cn(iconButton, "size-9 border")}
        aria-label="Open calendar"
        title="Open calendar"
        onClick={() => {
          setShown(monthOf(value || today));
          setOpen((was) => !was);
        }}
      >
        <CalendarDays className="size-4" aria-hidden />
      </button>
      {open && (
        <div className="absolute top-full left-0 z-40 mt-1 w-72 rounded-lg border bg-popover p-3 text-popover-foreground shadow-lg">
          <div className="flex items-center justify-between">
            <button type="button" className={iconButton} aria-label="Previous month" onClick={() => step(-1)}>
              <ChevronLeft className="size-4" aria-hidden />
            </button>
            <span className="font-medium">{title}</span>
            <button type="button" className={iconButton} aria-label="Next month" onClick={() => step(1)}>
              <ChevronRight className="size-4" aria-hidden />
            </button>
          </div>
          <div className="mt-2 grid grid-cols-7 gap-1 text-center text-xs">
            {WEEKDAYS.map((day) => (
              <span key={day} className="text-muted-foreground">
                {day}
              </span>
            ))}
            {monthGrid(shown.year, shown.month).map((date, cell) =>
              date === null ? (
                <span key={`blank-${cell}`} />
              ) : (
                <button
                  key={date}
                  type="button"
                  disabled={min !== undefined && date < min}
                  aria-pressed={date === value}
                  className={cn(
                    "rounded-md py-1 hover:bg-accent disabled:cursor-not-allowed disabled:line-through disabled:opacity-40",
                    date === today && "ring-1 ring-primary",
                    date === value && "bg-primary text-primary-foreground hover:bg-primary",
                  )}
                  onClick={() => {
                    onChange(date);
                    setOpen(false);
                  }}
                >
                  {Number(date.slice(8))}
                </button>
              ),
            )}
          </div>
        </div>
      )}
    </div>
  );
}
