// Items, total, start and planned finish of the programme as the header fields stand.
import {
  addDays,
  clockWithDayOffset,
  formatDurationShort,
  formatLongDate,
} from "../../stores/programmeStore";
import { formatClockText, useSettings } from "../../stores/settingsStore";

interface ProgrammeFiguresProps {
  itemCount: number;
  totalSeconds: number;
  date: string;
  startTime: string;
}

export function ProgrammeFigures({ itemCount, totalSeconds, date, startTime }: ProgrammeFiguresProps) {
  const { settings } = useSettings();
  const finish = startTime === "" ? null : clockWithDayOffset(startTime, totalSeconds);
  let nextDay: string | null = null;
  if (finish !== null && finish.dayOffset > 0) {
    const finishDate = date === "" ? null : formatLongDate(addDays(date, finish.dayOffset));
    nextDay = finishDate === null ? "Next day" : `Next day · ${finishDate}`;
  }

  return (
    <dl className="grid grid-cols-2 gap-3 md:grid-cols-4" data-testid="programme-figures">
      <Figure label="Items" value={String(itemCount)} />
      <Figure label="Programme total" value={formatDurationShort(totalSeconds)} />
      <Figure label="Start" value={formatClockText(startTime, settings.timeFormat)} />
      <Figure
        label="Planned finish"
        value={finish === null ? "—" : formatClockText(finish.time, settings.timeFormat)}
        note={nextDay}
      />
    </dl>
  );
}

function Figure({ label, value, note }: { label: string; value: string; note?: string | null }) {
  return (
    <div className="rounded-lg border bg-card p-3">
      <dt className="text-xs font-medium text-muted-foreground uppercase">{label}</dt>
      <dd className="text-xl font-semibold tabular-nums">{value}</dd>
      {note && <dd className="text-xs text-muted-foreground">{note}</dd>}
    </div>
  );
}
