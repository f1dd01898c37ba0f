import { Link } from "@tanstack/react-router";
import { X } from "lucide-react";
import { useEffect, useRef, useSyncExternalStore } from "react";
import { useActiveLiveSession } from "../../stores/liveSessionStore";
import { useProgrammes } from "../../stores/programmeStore";
import {
  dismissScheduleNotice,
  getScheduleNotice,
  runScheduleCheck,
  subscribeScheduleNotice,
} from "./scheduleCheck";

const CHECK_INTERVAL_MS = 1000;

// Starts programmes set to start by themselves and stops the live one at its planned finish
// when it is set to stop by itself; shows what it did in one notice card.
export function ScheduleWatcher() {
  const programmes = useProgrammes();
  const session = useActiveLiveSession();
  const latest = useRef(programmes);
  latest.current = programmes;

  useEffect(() => runScheduleCheck(latest.current, Date.now()), []);

  // Renewed whenever the programmes or the live session change.
  useEffect(() => {
    const check = () => runScheduleCheck(programmes, Date.now());
    const interval = window.setInterval(check, CHECK_INTERVAL_MS);
    const onVisibility = () => {
      if (document.visibilityState === "visible") check();
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      window.clearInterval(interval);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [programmes, session]);

  const notice = useSyncExternalStore(
    subscribeScheduleNotice,
    getScheduleNotice,
    getScheduleNotice,
  );
  if (notice === null) return null;
  return (
    <div
      role="status"
      className="fixed right-4 top-4 z-40 w-80 rounded-lg border bg-popover p-4 text-popover-foreground shadow-xl"
    >
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="font-semibold">{notice.title}</p>
          <p className="mt-1 text-sm text-muted-foreground">{notice.message}</p>
        </div>
        <button
          type="button"
          aria-label="Dismiss"
          onClick={dismissScheduleNotice}
          className="rounded-md p-1 text-muted-foreground hover:bg-accent hover:text-foreground"
        >
          <X className="h-4 w-4" />
        </button>
      </div>
      <Link
        to="/programmes/$programmeId"
        params={{ programmeId: notice.programmeId }}
        className="mt-3 inline-block text-sm font-medium text-primary hover:underline"
      >
        Open programme
      </Link>
    </div>
  );
}
