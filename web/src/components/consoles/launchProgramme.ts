// What "Launch Programme" does for a programme, given the live session and the main timer.
import type { LiveSession } from "../../stores/liveSessionStore";
import { PRE_EVENT_MESSAGE } from "../../stores/liveSessionStore";
import type { TimerState } from "../../stores/timerStore";

export type LaunchStep =
  | "resume" // this programme is live already
  | "ask-end-timer" // a quick timer runs and must not end silently
  | "launch";

export function launchStep(
  programmeId: string,
  session: LiveSession | null,
  timer: { state: TimerState; message: string },
): LaunchStep {
  if (session !== null && session.programmeId === programmeId) return "resume";
  if (timer.state !== "idle" && timer.message !== PRE_EVENT_MESSAGE) return "ask-end-timer";
  return "launch";
}
