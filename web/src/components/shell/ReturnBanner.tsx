import { Link, useLocation } from "@tanstack/react-router";
import { formatClock, timerState, useTimer, useTimerSnapshot } from "../../stores/timerStore";
import { useLiveProgrammeId } from "./places";
import { returnBannerTarget } from "./returnBanner";

// Leads the operator back to the live console from any other page. Whether it shows depends
// only on the snapshot; the clock alone follows the 100 ms refresh.
export function ReturnBanner() {
  const timerIdle = timerState(useTimerSnapshot()) === "idle";
  const liveProgrammeId = useLiveProgrammeId();
  const locationPath = useLocation({ select: (location) => location.pathname });
  const target = returnBannerTarget(timerIdle, liveProgrammeId, locationPath);
  if (target === null) return null;
  return (
    <div
      role="status"
      className="mx-3 mb-3 rounded-lg border border-sidebar-border bg-sidebar-accent p-3 text-sidebar-accent-foreground"
    >
      <div className="flex items-center gap-2 text-sm font-semibold">
        <span aria-hidden className="relative flex size-2.5">
          <span className="absolute inline-flex size-full animate-ping rounded-full bg-timer-red opacity-75" />
          <span className="relative inline-flex size-2.5 rounded-full bg-timer-red" />
        </span>
        <span>{target.title}</span>
        <BannerClock />
      </div>
      <Link
        to={target.to}
        className="mt-2 block rounded-md bg-sidebar-primary px-3 py-1.5 text-center text-sm font-medium text-sidebar-primary-foreground hover:opacity-90"
      >
        {target.button}
      </Link>
    </div>
  );
}

function BannerClock() {
  const { remaining } = useTimer();
  return (
    <span data-testid="return-banner-clock" className="ml-auto font-mono tabular-nums">
      {formatClock(remaining)}
    </span>
  );
}
