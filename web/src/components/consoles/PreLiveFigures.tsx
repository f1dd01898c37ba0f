import {
  addSecondsToClock,
  formatDurationClock,
  formatDurationShort,
  programmeTotalSeconds,
  type Programme,
} from "../../stores/programmeStore";
import { formatClockText, useSettings } from "../../stores/settingsStore";
import { panelClass } from "./buttons";

// The programme at a glance before it goes live: its size, length, start and finish.
export function PreLiveFigures({ programme }: { programme: Programme }) {
  const { timeFormat } = useSettings().settings;
  const total = programmeTotalSeconds(programme);
  const finish = programme.startTime === "" ? null : addSecondsToClock(programme.startTime, total);
  const figures: readonly [string, string][] = [
    ["Items", String(programme.items.length)],
    ["Total", formatDurationShort(total)],
    ["Start", formatClockText(programme.startTime, timeFormat)],
    ["Planned finish", formatClockText(finish ?? "", timeFormat)],
  ];
  return (
    <section className={panelClass}>
      <dl className="grid grid-cols-2 gap-4 sm:grid-cols-4">
        {figures.map(([label, value]) => (
          <div key={label}>
            <dt className="text-sm text-muted-foreground">{label}</dt>
            <dd className="font-mono text-xl font-semibold">{value}</dd>
          </div>
        ))}
      </dl>
      <ol className="mt-4 divide-y border-t">
        {programme.items.map((item, index) => (
          <li key={item.id} className="flex justify-between gap-3 py-2">
            <span className="min-w-0 truncate">
              <span className="mr-2 text-muted-foreground">{index + 1}.</span>
              {item.title}
            </span>
            <span className="shrink-0 font-mono">{formatDurationClock(item.durationSeconds)}</span>
          </li>
        ))}
      </ol>
      <div className="mt-4 flex items-center justify-between border-t pt-4">
        <div>
          <h2 className="text-sm text-muted-foreground">Output</h2>
          <p>Stage Display</p>
        </div>
        <span className="rounded-full bg-timer-green/15 px-3 py-1 text-sm font-medium text-timer-green">
          Ready
        </span>
      </div>
    </section>
  );
}
