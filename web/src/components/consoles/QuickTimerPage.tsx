import { useActiveLiveSession } from "../../stores/liveSessionStore";
import { timerState, useTimerSnapshot } from "../../stores/timerStore";
import { AppShell } from "../shell/AppShell";
import { ProgrammeLiveNotice, TimerActiveNotice } from "./QuickTimerNotices";
import { QuickTimerSetup } from "./QuickTimerSetup";

// One live session at a time: a live programme or a running timer comes before a new set-up.
export function QuickTimerPage() {
  const session = useActiveLiveSession();
  const timerIdle = timerState(useTimerSnapshot()) === "idle";
  return (
    <AppShell>
      <div className="mx-auto max-w-3xl p-8">
        {session !== null ? (
          <ProgrammeLiveNotice session={session} />
        ) : !timerIdle ? (
          <TimerActiveNotice />
        ) : (
          <QuickTimerSetup />
        )}
      </div>
    </AppShell>
  );
}
