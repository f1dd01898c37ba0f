import {
  currentItem,
  currentItemIndex,
  liveSessionStore,
  type LiveSession,
} from "../../stores/liveSessionStore";
import { formatDurationClock } from "../../stores/programmeStore";
import { timerStore, type TimerView } from "../../stores/timerStore";
import { BigCountdown } from "./BigCountdown";
import { confirmButton, panelClass, plainButton } from "./buttons";

// The item on the live timer, or in the ready state the item that will start first.
export function CurrentItemPanel({ session, timer }: { session: LiveSession; timer: TimerView }) {
  const ready = session.currentItemId === null;
  const item = ready
    ? session.items.find((candidate) => candidate.status === "upcoming")
    : currentItem(session);
  const allocated =
    item !== undefined && item.adjustedDuration !== item.plannedDuration
      ? ` · Allocated ${formatDurationClock(item.adjustedDuration)}`
      : "";
  return (
    <section className={`${panelClass} flex flex-col items-center gap-4 p-6 text-center`}>
      <h2 className="text-sm font-medium tracking-wide text-muted-foreground uppercase">Current</h2>
      <p className="text-2xl font-bold">{item?.title ?? "—"}</p>
      {item !== undefined && (
        <p className="text-sm text-muted-foreground">
          Planned {formatDurationClock(item.plannedDuration)}
          {allocated}
        </p>
      )}
      {ready ? (
        <BigCountdown seconds={item?.adjustedDuration ?? 0} />
      ) : (
        <BigCountdown seconds={timer.remaining} colour={timer.colour} />
      )}
      <div className="flex flex-wrap justify-center gap-2">
        {ready ? (
          <button
            type="button"
            className={confirmButton}
            onClick={() => liveSessionStore.startFirstItem()}
          >
            Start first item
          </button>
        ) : (
          <button type="button" className={plainButton} onClick={timerStore.toggle}>
            {timer.snapshot.endsAt !== null ? "Pause" : "Resume"}
          </button>
        )}
        <button
          type="button"
          className={plainButton}
          disabled={ready}
          onClick={liveSessionStore.resetItem}
        >
          Reset item
        </button>
        <button
          type="button"
          className={plainButton}
          disabled={currentItemIndex(session) <= 0}
          onClick={liveSessionStore.previousItem}
        >
          Previous
        </button>
      </div>
    </section>
  );
}
