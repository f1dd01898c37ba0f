import { Link } from "@tanstack/react-router";
import { useState, type ReactNode } from "react";
import type { LiveSession } from "../../stores/liveSessionStore";
import { timerStore } from "../../stores/timerStore";
import { confirmButton, panelClass, plainButton } from "./buttons";
import { ConfirmBox } from "./ConfirmBox";

function Notice({
  label,
  heading,
  text,
  children,
}: {
  label: string;
  heading: string;
  text: string;
  children: ReactNode;
}) {
  return (
    <section className={`${panelClass} p-6`}>
      <p className="text-xs font-semibold tracking-wide text-timer-amber uppercase">{label}</p>
      <h1 className="mt-2 text-2xl font-bold tracking-tight">{heading}</h1>
      <p className="mt-2 text-muted-foreground">{text}</p>
      <div className="mt-4 flex flex-wrap gap-2">{children}</div>
    </section>
  );
}

export function ProgrammeLiveNotice({ session }: { session: LiveSession }) {
  return (
    <Notice
      label="Programme Live"
      heading={`${session.programmeName} is currently running.`}
      text="Koravent runs one live session at a time. End the current programme before starting a Quick Timer."
    >
      <Link
        to="/programmes/$programmeId/live"
        params={{ programmeId: session.programmeId }}
        className={confirmButton}
      >
        Return to Programme
      </Link>
    </Notice>
  );
}

export function TimerActiveNotice() {
  const [confirming, setConfirming] = useState(false);
  return (
    <Notice
      label="Timer Active"
      heading="A Quick Timer is already running."
      text="Return to the current timer, or end it before starting another one."
    >
      <Link to="/live" className={confirmButton}>
        Return to Live Timer
      </Link>
      <button type="button" className={plainButton} onClick={() => setConfirming(true)}>
        End Current Timer
      </button>
      {confirming && (
        <ConfirmBox
          title="End current timer?"
          text="This will stop the active timer. You can then set up and start a new Quick Timer."
          cancelLabel="Keep Timer Running"
          confirmLabel="End Timer"
          destructive
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            timerStore.end();
            setConfirming(false);
          }}
        />
      )}
    </Notice>
  );
}
