// Whether a session is active: the main timer is anything but idle, or a programme is live.
// Restoring a backup, clearing local data and installing updates wait until it ends.
import { useActiveLiveSession } from "../../stores/liveSessionStore";
import { useTimerSnapshot } from "../../stores/timerStore";

export function useSessionActive(): boolean {
  const timer = useTimerSnapshot();
  const live = useActiveLiveSession();
  // The timer is idle exactly while it is not live; the clock does not change that.
  return timer.live || live !== null;
}
