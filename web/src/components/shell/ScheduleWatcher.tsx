import { Link } from "@tanstack/react-router";
import { X } from "lucide-react";
import { useEffect } from "react";
import {
  dismissScheduleNotice,
  useScheduleNotice,
  watchSchedule,
} from "../../stores/scheduleWatcher";

// Starts programmes set to start by themselves and stops the live one at its planned finish
// when it is set to stop by itself; shows what it did in one notice card.
export function ScheduleWatcher() {
  useEffect(() => watchSchedule(), []);
  const notice = useScheduleNotice();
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
