import { Square } from "lucide-react";
import { PRE_EVENT_MESSAGE } from "../../stores/liveSessionStore";
import { formatClock, timerStore, useTimer } from "../../stores/timerStore";
import { confirmButton, panelClass, plainButton } from "./buttons";
import { useOpenStageDisplay } from "./stageDisplay";

interface PreEventCountdownProps {
  description: string;
  scheduledStart: number | null;
  canBegin: boolean;
  // Why the countdown cannot begin, or null when nothing needs saying.
  hint: string | null;
}

// The countdown to a programme's scheduled start, shown on stage as "Event starting soon".
export function PreEventCountdown({
  description,
  scheduledStart,
  canBegin,
  hint,
}: PreEventCountdownProps) {
  const timer = useTimer();
  const display = useOpenStageDisplay();
  const running = timer.state !== "idle" && timer.message === PRE_EVENT_MESSAGE;

  const begin = () => {
    if (scheduledStart === null) return;
    const seconds = Math.ceil((scheduledStart - Date.now()) / 1000);
    if (seconds <= 0) return;
    timerStore.start(seconds);
    timerStore.setMessage(PRE_EVENT_MESSAGE);
    display.open();
  };

  return (
    <section className={panelClass}>
      <h2 className="font-semibold">Pre-event countdown</h2>
      <p className="mt-1 text-sm text-muted-foreground">{description}</p>
      {running ? (
        <>
          <p className="mt-3 font-mono text-4xl font-bold tabular-nums">
            {formatClock(timer.remaining)}
          </p>
          <div className="mt-3 flex flex-wrap gap-2">
            <button type="button" className={plainButton} onClick={timerStore.toggle}>
              {timer.snapshot.endsAt !== null ? "Pause" : "Resume"}
            </button>
            <button type="button" className={plainButton} onClick={() => timerStore.adjust(60)}>
              +1 minute
            </button>
            <button type="button" className={plainButton} onClick={() => timerStore.adjust(300)}>
              +5 minutes
            </button>
            <button type="button" className={plainButton} onClick={timerStore.end}>
              <Square aria-hidden className="mr-1 inline size-3.5" /> Stop
            </button>
          </div>
        </>
      ) : (
        <>
          <button
            type="button"
            className={`${confirmButton} mt-3`}
            disabled={!canBegin}
            onClick={begin}
          >
            Begin countdown
          </button>
          {hint !== null && <p className="mt-2 text-sm text-muted-foreground">{hint}</p>}
        </>
      )}
      {display.error !== null && (
        <p role="alert" className="mt-2 text-sm text-destructive">
          {display.error}
        </p>
      )}
    </section>
  );
}
