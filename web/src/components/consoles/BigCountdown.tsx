import { cn } from "../../lib/utils";
import { useSettings } from "../../stores/settingsStore";
import { formatClock, type TimerColour } from "../../stores/timerStore";

const colourClass = {
  green: "text-timer-green",
  amber: "text-timer-amber",
  "amber-pulse": "text-timer-amber",
  red: "text-timer-red",
} as const satisfies Record<TimerColour, string>;

const pulsing: readonly TimerColour[] = ["amber-pulse", "red"];

interface BigCountdownProps {
  seconds: number;
  // Without a colour the figure is a plan, not a running countdown.
  colour?: TimerColour;
  className?: string;
}

// The large countdown of a console, coloured by the timer's warning stage.
export function BigCountdown({ seconds, colour, className }: BigCountdownProps) {
  const { settings } = useSettings();
  const pulse = colour !== undefined && settings.warningPulse && pulsing.includes(colour);
  return (
    <p
      data-testid="big-countdown"
      data-colour={colour ?? "none"}
      className={cn(
        "font-mono text-7xl font-bold tabular-nums tracking-tight",
        colour === undefined ? "text-foreground" : colourClass[colour],
        pulse && "animate-pulse",
        className,
      )}
    >
      {formatClock(seconds)}
    </p>
  );
}
