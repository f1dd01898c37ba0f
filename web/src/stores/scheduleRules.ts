// What one check of the schedule watcher does, decided from the programmes, the live session and
// the clock alone, so the rules can be read and tested without a page.
import { localDateTime } from "../lib/programmeTime";
import type { LiveSession } from "./liveSessionModel";
import { programmeTotalSeconds, type Programme } from "./programmeModel";

// How long after its scheduled time a programme may still start by itself.
export const AUTO_START_WINDOW_MS = 300_000;

export type ScheduleStep =
  | { kind: "none" }
  | { kind: "stop"; programme: Programme; sessionId: string }
  | { kind: "start"; programme: Programme };

// What the watcher remembers for the life of the page: programmes Auto Start has acted on and
// sessions Auto Stop has stopped.
export interface ScheduleMemory {
  tried: Set<string>;
  stopped: Set<string>;
}

export interface ScheduleCheckInput {
  now: number;
  programmes: readonly Programme[];
  session: LiveSession | null;
  memory: ScheduleMemory;
}

// The local date and time a programme is planned to start; null without a well-formed date and
// start time, and such a programme is never started or stopped by the clock.
export function scheduledTimeOf(programme: Pick<Programme, "date" | "startTime">): number | null {
  return localDateTime(programme.date, programme.startTime)?.getTime() ?? null;
}

// The planned finish: allocations and recovery plans of a session never move it.
function plannedFinishOf(programme: Programme): number | null {
  const start = scheduledTimeOf(programme);
  return start === null ? null : start + programmeTotalSeconds(programme) * 1000;
}

function autoStopStep(input: ScheduleCheckInput, session: LiveSession): ScheduleStep {
  const programme = input.programmes.find((candidate) => candidate.id === session.programmeId);
  if (programme === undefined || !programme.autoStop) return { kind: "none" };
  if (input.memory.stopped.has(session.id)) return { kind: "none" };
  const finish = plannedFinishOf(programme);
  if (finish === null || input.now < finish) return { kind: "none" };
  return { kind: "stop", programme, sessionId: session.id };
}

function autoStartStep(input: ScheduleCheckInput): ScheduleStep {
  let chosen: { programme: Programme; at: number } | null = null;
  for (const programme of input.programmes) {
    if (programme.status !== "ready" || !programme.autoStart) continue;
    if (input.memory.tried.has(programme.id)) continue;
    const at = scheduledTimeOf(programme);
    if (at === null || at > input.now || input.now - at > AUTO_START_WINDOW_MS) continue;
    // Strictly earlier only: on equal times the one listed first stays chosen.
    if (chosen === null || at < chosen.at) chosen = { programme, at };
  }
  return chosen === null ? { kind: "none" } : { kind: "start", programme: chosen.programme };
}

// While a session is live only Auto Stop is considered; otherwise only Auto Start.
export function nextScheduleStep(input: ScheduleCheckInput): ScheduleStep {
  return input.session !== null ? autoStopStep(input, input.session) : autoStartStep(input);
}
