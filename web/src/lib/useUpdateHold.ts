// What the timer and the live programme say about installing an update now.
import { useActiveLiveSession } from "../stores/liveSessionStore";
import { timerState } from "../stores/timerReadout";
import { useTimerSnapshot } from "../stores/timerStore";
import { holdsAutomaticUpdate, holdsManualInstall } from "./updater";

export interface UpdateHold {
  automatic: boolean;
  manual: boolean;
}

export function useUpdateHold(): UpdateHold {
  // Running and overtime hold the same way, so the state need not follow the clock.
  const timer = timerState(useTimerSnapshot());
  const sessionLive = useActiveLiveSession() !== null;
  return {
    automatic: holdsAutomaticUpdate(timer, sessionLive),
    manual: holdsManualInstall(timer, sessionLive),
  };
}
