// The shown activity entries, or the empty texts.
import type { ActivityEntry } from "../../stores/activityLog";
import { formatInstantTime } from "../../stores/settingsStore";

function occurredText(instant: number): string {
  const date = new Date(instant).toLocaleDateString("en-GB", {
    day: "numeric",
    month: "short",
    year: "numeric",
  });
  return `${date}, ${formatInstantTime(instant)}`;
}

export function ActivityList({ entries }: { entries: readonly ActivityEntry[] }) {
  if (entries.length === 0) {
    return (
      <div className="rounded-lg border border-dashed p-8 text-center">
        <p className="font-medium">No matching activity yet</p>
        <p className="text-sm text-muted-foreground">Actions will appear here.</p>
      </div>
    );
  }
  return (
    <ul className="divide-y rounded-lg border bg-card text-card-foreground" aria-label="Activity">
      {entries.map((entry) => (
        <li
          key={entry.id}
          className="flex flex-wrap items-start gap-4 p-4"
          data-testid="activity-entry"
        >
          <time
            dateTime={new Date(entry.occurredAt).toISOString()}
            className="w-40 shrink-0 text-sm text-muted-foreground"
          >
            {occurredText(entry.occurredAt)}
          </time>
          <span className="rounded-full border px-2 py-0.5 text-xs font-medium capitalize">
            {entry.category}
          </span>
          <div className="min-w-0 flex-1">
            <p className="font-semibold">{entry.action}</p>
            <p className="text-sm text-muted-foreground">{entry.detail}</p>
          </div>
          <span className="text-sm">{entry.actor}</span>
        </li>
      ))}
    </ul>
  );
}
