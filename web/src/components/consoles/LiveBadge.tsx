import { cn } from "../../lib/utils";

// The console's state badge; its dot pulses while the countdown moves.
export function LiveBadge({ label, pulsing }: { label: string; pulsing: boolean }) {
  return (
    <span className="inline-flex items-center gap-2 rounded-full border px-3 py-1 text-sm font-semibold">
      <span
        aria-hidden
        className={cn(
          "size-2.5 rounded-full",
          label === "Live" ? "bg-timer-red" : "bg-muted-foreground",
          pulsing && "animate-pulse",
        )}
      />
      {label}
    </span>
  );
}
