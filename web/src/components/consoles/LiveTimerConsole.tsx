import { Link, useNavigate } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { formatClock, timerStore, useTimer } from "../../stores/timerStore";
import { AppShell } from "../shell/AppShell";
import { AdjustButtons } from "./AdjustButtons";
import { BigCountdown } from "./BigCountdown";
import { destructiveButton, panelClass, plainButton } from "./buttons";
import { ConfirmBox } from "./ConfirmBox";
import { LiveBadge } from "./LiveBadge";
import { RightColumn } from "./RightColumn";
import { StageDisplayButtons } from "./StageDisplayButtons";
import { useMainTimerOnStage } from "./stageDisplay";

// The console of a running quick timer; an idle timer belongs to the set-up page.
export function LiveTimerConsole() {
  useMainTimerOnStage();
  const timer = useTimer();
  const navigate = useNavigate();
  const [confirmingEnd, setConfirmingEnd] = useState(false);
  const idle = timer.state === "idle";
  const counting = timer.snapshot.endsAt !== null;

  useEffect(() => {
    if (idle) void navigate({ to: "/quick-timer" });
  }, [idle, navigate]);

  if (idle) return <AppShell>{null}</AppShell>;
  const moving = timer.state === "running" || (timer.state === "overtime" && counting);

  return (
    <AppShell>
      <div className="grid gap-6 p-6 lg:grid-cols-[minmax(0,1fr)_18rem]">
        <div className="flex flex-col gap-6">
          <header className="flex flex-wrap items-center gap-3">
            <LiveBadge label={moving ? "Live" : "Paused"} pulsing={moving} />
            <h1 className="text-xl font-semibold">
              Quick Timer · {formatClock(timer.snapshot.originalDuration)} set
            </h1>
            <div className="ml-auto flex flex-wrap gap-2">
              <Link to="/quick-timer" className={plainButton}>
                Setup
              </Link>
              <StageDisplayButtons
                closeText="This will close the external Stage Display. Your timer will continue running in Koravent."
                closeCancelLabel="Keep Display Open"
              />
            </div>
          </header>
          <section className={`${panelClass} flex flex-col items-center gap-6 p-8`}>
            <BigCountdown seconds={timer.remaining} colour={timer.colour} className="text-8xl" />
            <div className="flex flex-wrap justify-center gap-2">
              <button type="button" className={plainButton} onClick={timerStore.toggle}>
                {counting ? "Pause" : "Resume"}
              </button>
              <button type="button" className={plainButton} onClick={timerStore.reset}>
                Reset
              </button>
              <button
                type="button"
                className={destructiveButton}
                onClick={() => setConfirmingEnd(true)}
              >
                End Timer
              </button>
            </div>
          </section>
          <section className={panelClass}>
            <AdjustButtons heading="Adjust time" unit=" min" onAdjust={timerStore.adjust} />
          </section>
        </div>
        <RightColumn />
      </div>
      {confirmingEnd && (
        <ConfirmBox
          title="End current timer?"
          text="This will stop the current timer. You will need to start a new timer to begin timing again."
          cancelLabel="Keep Timer Running"
          confirmLabel="End Timer"
          destructive
          onCancel={() => setConfirmingEnd(false)}
          onConfirm={() => {
            timerStore.end();
            setConfirmingEnd(false);
            void navigate({ to: "/quick-timer" });
          }}
        />
      )}
    </AppShell>
  );
}
