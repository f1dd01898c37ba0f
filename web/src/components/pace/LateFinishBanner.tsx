import { formatDurationClock } from "../../lib/programmeTime";
import type { RecoveryPlan } from "../../lib/eventPace";
import { primaryButton } from "./PaceModal";

// The banner appears from five minutes of projected delay, and only with a plan to offer.
export const LATE_FINISH_BANNER_SECONDS = 300;

interface LateFinishBannerProps {
  delaySeconds: number;
  plan: RecoveryPlan;
  onReview: () => void;
}

export function LateFinishBanner({ delaySeconds, plan, onReview }: LateFinishBannerProps) {
  if (delaySeconds < LATE_FINISH_BANNER_SECONDS || plan.changes.length === 0) return null;
  return (
    <section
      role="status"
      className="flex flex-wrap items-center gap-4 rounded-lg border border-timer-amber/60 bg-timer-amber/10 p-4"
    >
      <div className="min-w-0 flex-1">
        <h2 className="font-semibold">Programme may finish late</h2>
        <p className="mt-1 text-sm text-muted-foreground">
          Current projection is {formatDurationClock(delaySeconds)} beyond the planned finish.
          Koravent found a permission-safe recovery option.
        </p>
      </div>
      <button type="button" className={primaryButton} onClick={onReview}>
        Review suggestion
      </button>
    </section>
  );
}
