import { useState } from "react";
import { cn } from "../../lib/utils";
import { formatDurationClock } from "../../stores/programmeStore";
import {
  liveSessionStore,
  type ItemStatus,
  type LiveSession,
  type LiveSessionItem,
} from "../../stores/liveSessionStore";
import { panelClass } from "./buttons";
import { ConfirmBox } from "./ConfirmBox";

const marker: Record<ItemStatus, string> = {
  current: "→",
  completed: "✓",
  skipped: "⤫",
  "not-run": "–",
  upcoming: "",
};

const passedOver: readonly ItemStatus[] = ["skipped", "not-run"];

// The running order of the live session; pressing another item moves the live timer to it.
export function ProgrammeItemList({ session }: { session: LiveSession }) {
  const [moving, setMoving] = useState<LiveSessionItem | null>(null);
  return (
    <section className={panelClass}>
      <h2 className="font-semibold">Programme</h2>
      <ol className="mt-3 flex flex-col gap-1">
        {session.items.map((item) => {
          const current = item.id === session.currentItemId;
          return (
            <li key={item.id}>
              <button
                type="button"
                data-status={item.status}
                aria-current={current ? "step" : undefined}
                disabled={current}
                onClick={() => setMoving(item)}
                className={cn(
                  "flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm hover:bg-accent",
                  current && "bg-primary/10 font-semibold text-primary",
                )}
              >
                <span aria-hidden className="w-4 shrink-0 text-center">
                  {marker[item.status]}
                </span>
                <span
                  className={cn(
                    "min-w-0 flex-1 truncate",
                    passedOver.includes(item.status) && "text-muted-foreground line-through",
                  )}
                >
                  {item.title}
                </span>
                <span className="shrink-0 font-mono">
                  {formatDurationClock(item.actualDuration ?? item.plannedDuration)}
                </span>
              </button>
            </li>
          );
        })}
      </ol>
      {moving !== null && (
        <ConfirmBox
          title={`Move live timer to ${moving.title}?`}
          text="Items passed over will be recorded as skipped."
          confirmLabel="Move"
          onCancel={() => setMoving(null)}
          onConfirm={() => {
            liveSessionStore.goToItem(moving.id);
            setMoving(null);
          }}
        />
      )}
    </section>
  );
}
