import { Link, useNavigate } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import {
  currentItemIndex,
  liveSessionStore,
  useLiveSession,
  type LiveSession,
} from "../../stores/liveSessionStore";
import { useTimer } from "../../stores/timerStore";
import { AppShell } from "../shell/AppShell";
import { destructiveButton, panelClass, plainButton } from "./buttons";
import { ConfirmBox } from "./ConfirmBox";
import { CurrentItemPanel } from "./CurrentItemPanel";
import { endProgrammeText } from "./endProgrammeText";
import { LiveBadge } from "./LiveBadge";
import { ProgrammeItemList } from "./ProgrammeItemList";
import { RightColumn } from "./RightColumn";
import { EventPaceCard } from "../pace/EventPaceCard";
import { FinishOnTimeDialog } from "../pace/FinishOnTimeDialog";
import { LateFinishBanner } from "../pace/LateFinishBanner";
import { paceInputs } from "../pace/paceInputs";
import { ProgrammeStatusBox } from "../pace/ProgrammeStatusBox";
import { useFinishOnTimeDialog } from "../pace/useFinishOnTimeDialog";
import { PreEventCountdown } from "./PreEventCountdown";
import { StageDisplayButtons } from "./StageDisplayButtons";
import { useMainTimerOnStage } from "./stageDisplay";
import { AdjustButtons } from "./AdjustButtons";
import { NextItemPanel } from "./NextItemPanel";

export function ProgrammeConsole({ programmeId }: { programmeId: string }) {
  useMainTimerOnStage();
  const session = useLiveSession();
  const live = session !== null && session.status === "live" && session.programmeId === programmeId;
  return (
    <AppShell>
      {live ? (
        <LiveProgramme session={session} />
      ) : (
        <div className="mx-auto flex max-w-3xl flex-col gap-3 p-8">
          <h1 className="text-3xl font-bold tracking-tight">No live session</h1>
          <p className="text-muted-foreground">
            This programme is not currently live. Open the pre-live check to start it.
          </p>
          <Link
            to="/programmes/$programmeId/start"
            params={{ programmeId }}
            className={`${plainButton} self-start`}
          >
            Go to pre-live
          </Link>
        </div>
      )}
    </AppShell>
  );
}

function LiveProgramme({ session }: { session: LiveSession }) {
  const timer = useTimer();
  const navigate = useNavigate();
  const [confirmingEnd, setConfirmingEnd] = useState(false);
  const ready = session.currentItemId === null;
  const moving =
    timer.state === "running" || (timer.state === "overtime" && timer.snapshot.endsAt !== null);

  // The timer follows the current item, also when another window moved it.
  useEffect(() => {
    if (session.currentItemId !== null) liveSessionStore.resumeSession();
  }, [session.currentItemId]);

  const now = Date.now();
  const pace = paceInputs(session, timer.remaining, now);
  const finishOnTime = useFinishOnTimeDialog();
  const futureStart = session.scheduledStart !== null && session.scheduledStart > now;
  const upcoming = session.items.filter((item) => item.status === "upcoming").length;

  return (
    <div className="flex flex-col gap-6 p-6">
      <header className="flex flex-wrap items-center gap-3">
        <LiveBadge label={ready ? "Ready" : "Live"} pulsing={moving} />
        <div className="min-w-0">
          <h1 className="truncate text-xl font-semibold">{session.programmeName}</h1>
          <p className="text-sm text-muted-foreground">
            Item {currentItemIndex(session) + 1} of {session.items.length}
          </p>
        </div>
        <div className="ml-auto flex flex-wrap gap-2">
          <Link
            to="/programmes/$programmeId"
            params={{ programmeId: session.programmeId }}
            className={plainButton}
          >
            Builder
          </Link>
          <StageDisplayButtons closeText="This will close the external Stage Display. The programme and current timer will continue running." />
          <button
            type="button"
            className={destructiveButton}
            onClick={() => setConfirmingEnd(true)}
          >
            End programme
          </button>
        </div>
      </header>
      <LateFinishBanner
        delaySeconds={pace.delaySeconds}
        plan={pace.suggestedPlan}
        onReview={() => finishOnTime.openFor(pace.delaySeconds)}
      />
      <div className="grid gap-6 lg:grid-cols-[15rem_minmax(0,1fr)_17rem]">
        <div className="flex flex-col gap-4">
          <ProgrammeItemList session={session} />
          <ProgrammeStatusBox session={session} inputs={pace} />
          {ready ? (
            <PreEventCountdown
              description="Show the remaining time until the scheduled event start."
              scheduledStart={session.scheduledStart}
              canBegin={futureStart}
              hint={
                futureStart
                  ? null
                  : "Add a later start time in the Builder. The date is optional for today."
              }
            />
          ) : (
            <EventPaceCard
              delaySeconds={pace.delaySeconds}
              plan={pace.suggestedPlan}
              onApprove={liveSessionStore.applyRecovery}
              onHelp={() => finishOnTime.openFor(pace.delaySeconds)}
            />
          )}
        </div>
        <div className="flex flex-col gap-4">
          <CurrentItemPanel session={session} timer={timer} />
          {!ready && (
            <>
              <section className={panelClass}>
                <AdjustButtons
                  heading="Adjust current item allocation"
                  unit=""
                  onAdjust={liveSessionStore.adjust}
                />
              </section>
              <NextItemPanel session={session} onEnd={() => setConfirmingEnd(true)} />
            </>
          )}
        </div>
        <RightColumn />
      </div>
      {finishOnTime.open && (
        <FinishOnTimeDialog
          session={session}
          delaySeconds={pace.delaySeconds}
          minutes={finishOnTime.minutes}
          onMinutesChange={finishOnTime.setMinutes}
          onApprove={liveSessionStore.applyRecovery}
          onClose={finishOnTime.close}
        />
      )}
      {confirmingEnd && (
        <ConfirmBox
          title="End programme?"
          text={endProgrammeText(session.programmeName, upcoming)}
          confirmLabel="End Programme"
          destructive
          onCancel={() => setConfirmingEnd(false)}
          onConfirm={() => {
            setConfirmingEnd(false);
            liveSessionStore.endProgramme();
            void navigate({ to: "/programmes" });
          }}
        />
      )}
    </div>
  );
}
