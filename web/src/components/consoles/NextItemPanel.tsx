import {
  liveSessionStore,
  nextUpcomingItem,
  type LiveSession,
} from "../../stores/liveSessionStore";
import { formatDurationClock } from "../../stores/programmeStore";
import { confirmButton, destructiveButton, panelClass } from "./buttons";

// What comes after the current item, and the step to it.
export function NextItemPanel({ session, onEnd }: { session: LiveSession; onEnd: () => void }) {
  const next = nextUpcomingItem(session);
  const nextIndex = next === undefined ? -1 : session.items.indexOf(next);
  const onDeck =
    next === undefined
      ? undefined
      : session.items.find((item, at) => at > nextIndex && item.status === "upcoming");
  return (
    <section className={panelClass}>
      <h2 className="text-sm font-medium tracking-wide text-muted-foreground uppercase">Next</h2>
      {next === undefined ? (
        <p className="mt-2 text-lg font-semibold">End of programme</p>
      ) : (
        <p className="mt-2 flex justify-between gap-3 text-lg font-semibold">
          <span className="truncate">{next.title}</span>
          <span className="shrink-0 font-mono">{formatDurationClock(next.plannedDuration)}</span>
        </p>
      )}
      {onDeck !== undefined && (
        <p className="mt-1 text-sm text-muted-foreground">On deck: {onDeck.title}</p>
      )}
      <div className="mt-4">
        {next !== undefined ? (
          <button type="button" className={confirmButton} onClick={liveSessionStore.nextItem}>
            Next item
          </button>
        ) : (
          <button type="button" className={destructiveButton} onClick={onEnd}>
            End programme
          </button>
        )}
      </div>
    </section>
  );
}
