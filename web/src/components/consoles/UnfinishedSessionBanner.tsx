import { useNavigate } from "@tanstack/react-router";
import { currentItem, liveSessionStore, useActiveLiveSession } from "../../stores/liveSessionStore";
import { plainButton, primaryButton } from "../pace/PaceModal";

// Shown on the operator's other pages while a programme session is still live.
export function UnfinishedSessionBanner() {
  const session = useActiveLiveSession();
  const navigate = useNavigate();
  if (session === null) return null;
  const title = currentItem(session)?.title ?? "—";
  return (
    <section
      role="status"
      className="flex flex-wrap items-center gap-4 rounded-lg border border-timer-amber/60 bg-timer-amber/10 p-4"
    >
      <div className="min-w-0 flex-1">
        <h2 className="font-semibold">Unfinished live session</h2>
        <p className="mt-1 font-medium">{session.programmeName}</p>
        <p className="text-sm text-muted-foreground">Current item: {title}</p>
      </div>
      <div className="flex gap-2">
        <button
          type="button"
          className={primaryButton}
          onClick={() => {
            liveSessionStore.resumeSession();
            void navigate({
              to: "/programmes/$programmeId/live",
              params: { programmeId: session.programmeId },
            });
          }}
        >
          Resume session
        </button>
        <button type="button" className={plainButton} onClick={liveSessionStore.endProgramme}>
          End session
        </button>
      </div>
    </section>
  );
}
