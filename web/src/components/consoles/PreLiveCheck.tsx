import { Link, useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import {
  liveSessionStore,
  PRE_EVENT_MESSAGE,
  scheduledStartOf,
  useActiveLiveSession,
} from "../../stores/liveSessionStore";
import { useProgramme, type Programme } from "../../stores/programmeStore";
import { timerStore, useTimer } from "../../stores/timerStore";
import { AppShell } from "../shell/AppShell";
import { confirmButton, plainButton } from "./buttons";
import { ConfirmBox } from "./ConfirmBox";
import { launchStep } from "./launchProgramme";
import { PreEventCountdown } from "./PreEventCountdown";
import { PreLiveFigures } from "./PreLiveFigures";

export function PreLiveCheck({ programmeId }: { programmeId: string }) {
  const programme = useProgramme(programmeId);
  return (
    <AppShell>
      <div className="mx-auto flex max-w-4xl flex-col gap-6 p-8">
        {programme === undefined ? (
          <>
            <h1 className="text-3xl font-bold tracking-tight">Programme not found</h1>
            <Link to="/programmes" className={`${plainButton} self-start`}>
              Back to Programmes
            </Link>
          </>
        ) : (
          <PreLiveContent programme={programme} />
        )}
      </div>
    </AppShell>
  );
}

function PreLiveContent({ programme }: { programme: Programme }) {
  const session = useActiveLiveSession();
  const timer = useTimer();
  const navigate = useNavigate();
  const [askingToEndTimer, setAskingToEndTimer] = useState(false);
  const otherLive = session !== null && session.programmeId !== programme.id ? session : null;
  const now = Date.now();
  const scheduledStart = scheduledStartOf(programme, now);
  const futureStart = scheduledStart !== null && scheduledStart > now;
  const countdownRunning = timer.state !== "idle" && timer.message === PRE_EVENT_MESSAGE;

  const openConsole = () =>
    void navigate({
      to: "/programmes/$programmeId/live",
      params: { programmeId: programme.id },
    });
  // A refused launch leaves the page as it is.
  const launchNow = () => {
    if (liveSessionStore.launch(programme) !== null) openConsole();
  };

  const onLaunch = () => {
    const step = launchStep(programme.id, session, timer);
    if (step === "resume") {
      liveSessionStore.resumeSession();
      openConsole();
    } else if (step === "ask-end-timer") {
      setAskingToEndTimer(true);
    } else {
      if (countdownRunning) timerStore.end();
      launchNow();
    }
  };

  return (
    <>
      <header>
        <Link
          to="/programmes/$programmeId"
          params={{ programmeId: programme.id }}
          className="text-sm text-muted-foreground hover:underline"
        >
          Back to builder
        </Link>
        <h1 className="mt-2 text-3xl font-bold tracking-tight">{programme.name}</h1>
        <p className="mt-1 text-muted-foreground">Pre-live check.</p>
      </header>
      <PreLiveFigures programme={programme} />
      <PreEventCountdown
        description="Count down to the scheduled start and show “Event starting soon” on the display."
        scheduledStart={scheduledStart}
        canBegin={futureStart && otherLive === null}
        hint={
          futureStart ? null : "Add a future date and start time in the programme builder first."
        }
      />
      {otherLive !== null && (
        <section
          role="status"
          className="rounded-lg border border-timer-amber/60 bg-timer-amber/10 p-4"
        >
          <h2 className="font-semibold">A live session is already running</h2>
          <p className="mt-1 text-sm text-muted-foreground">
            Koravent runs one live session at a time. End “{otherLive.programmeName}” before
            starting this programme.
          </p>
          <button
            type="button"
            className={`${plainButton} mt-3`}
            onClick={liveSessionStore.endProgramme}
          >
            End that session
          </button>
        </section>
      )}
      <button
        type="button"
        className={`${confirmButton} self-start px-6 py-3 text-base`}
        disabled={programme.items.length === 0 || otherLive !== null}
        onClick={onLaunch}
      >
        Launch Programme
      </button>
      {askingToEndTimer && (
        <ConfirmBox
          title="End Quick Timer and launch programme?"
          text={`A Quick Timer is currently running. Launching “${programme.name}” will end that timer and open the operator console. The first item will not start automatically.`}
          cancelLabel="Keep Quick Timer"
          confirmLabel="End Timer & Launch Programme"
          onCancel={() => setAskingToEndTimer(false)}
          onConfirm={() => {
            setAskingToEndTimer(false);
            timerStore.end();
            launchNow();
          }}
        />
      )}
    </>
  );
}
