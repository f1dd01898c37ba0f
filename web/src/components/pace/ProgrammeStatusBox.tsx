import type { PaceTone } from "../../lib/eventPace";
import { cn } from "../../lib/utils";
import type { LiveSession } from "../../stores/liveSessionModel";
import { formatInstantTime, useSettings } from "../../stores/settingsStore";
import type { PaceInputs } from "./paceInputs";

const toneClass = {
  behind: "text-timer-red",
  ahead: "text-timer-green",
  ontime: "text-muted-foreground",
} as const satisfies Record<PaceTone, string>;

interface ProgrammeStatusBoxProps {
  session: LiveSession;
  inputs: PaceInputs;
}

// Where the programme stands against its schedule, and when it will finish.
export function ProgrammeStatusBox({ session, inputs }: ProgrammeStatusBoxProps) {
  const { ready, pace, projection } = inputs;
  const { timeFormat } = useSettings().settings;
  const figures: readonly [string, number | null][] = [
    ["Scheduled", session.scheduledStart],
    ["Actual start", ready ? null : session.actualStart],
    ["Planned finish", projection.plannedFinish],
    ["Projected finish", projection.projectedFinish],
  ];
  return (
    <section className="rounded-lg border bg-card p-4 text-card-foreground">
      <p
        className={cn(
          "text-xl font-bold tracking-wide",
          ready ? "text-muted-foreground" : toneClass[pace.tone],
        )}
      >
        {ready ? "READY TO START" : pace.label}
      </p>
      <dl className="mt-3 grid grid-cols-2 gap-x-4 gap-y-2 text-sm">
        {figures.map(([label, instant]) => (
          <div key={label}>
            <dt className="text-muted-foreground">{label}</dt>
            <dd className="font-mono">{formatInstantTime(instant, timeFormat)}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
