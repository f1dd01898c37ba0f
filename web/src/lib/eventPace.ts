// Event Pace: whether a live programme will finish on time, and which upcoming items could give
// the time back. Pure functions over a session and the main timer's remaining time; nothing
// changes until the operator approves a plan.
import type { LiveSession, LiveSessionItem } from "../stores/liveSessionModel";
import { currentItemIndex } from "../stores/liveSessionModel";
import { formatVariance } from "./programmeTime";

export interface Projection {
  // Above 0 the programme runs behind its schedule, below 0 ahead.
  varianceSeconds: number;
  projectedFinish: number;
  plannedFinish: number | null;
}

export type PaceTone = "ontime" | "behind" | "ahead";

export interface PaceLabel {
  label: string;
  tone: PaceTone;
}

export type RecoveryAction = "shorten" | "skip";

export interface RecoveryChange {
  itemId: string;
  title: string;
  fromSeconds: number;
  toSeconds: number;
  action: RecoveryAction;
}

export interface RecoveryPlan {
  requestedSeconds: number;
  recoveredSeconds: number;
  remainingDelaySeconds: number;
  changes: RecoveryChange[];
}

// A flexible item gives at most a quarter of its allocation and never drops below a minute.
const FLEXIBLE_SHARE = 0.25;
const FLEXIBLE_FLOOR_SECONDS = 60;

const sum = (items: readonly LiveSessionItem[], field: "plannedDuration" | "adjustedDuration") =>
  items.reduce((total, item) => total + item[field], 0);

const plannedFinishOf = (session: LiveSession): number | null =>
  session.scheduledStart === null
    ? null
    : session.scheduledStart + sum(session.items, "plannedDuration") * 1000;

export function projectSession(
  session: LiveSession,
  elapsedSeconds: number,
  remainingSeconds: number,
  now: number = Date.now(),
): Projection {
  const index = currentItemIndex(session);
  const current = session.items[index];
  let plannedPosition: number;
  if (current === undefined) {
    const counted = session.items.filter(
      (item) => item.status !== "skipped" && item.status !== "not-run",
    );
    plannedPosition = sum(counted, "plannedDuration");
  } else {
    // Passed-over items count too: the schedule had planned their time before this item.
    plannedPosition =
      sum(session.items.slice(0, index), "plannedDuration") +
      Math.min(Math.max(elapsedSeconds, 0), current.plannedDuration);
  }
  const referenceStart = session.scheduledStart ?? session.actualStart;
  const upcomingRemainder =
    current === undefined
      ? 0
      : sum(
          session.items.filter((item, at) => at > index && item.status === "upcoming"),
          "adjustedDuration",
        );
  return {
    varianceSeconds: (now - referenceStart) / 1000 - plannedPosition,
    projectedFinish:
      session.actualEnd ?? now + Math.max(remainingSeconds, 0) * 1000 + upcomingRemainder * 1000,
    plannedFinish: plannedFinishOf(session),
  };
}

// Before the first item starts the programme is on time by definition and runs its plan from
// the scheduled start (or from now when it has none).
export function readyProjection(session: LiveSession, now: number = Date.now()): Projection {
  return {
    varianceSeconds: 0,
    projectedFinish: (session.scheduledStart ?? now) + sum(session.items, "plannedDuration") * 1000,
    plannedFinish: plannedFinishOf(session),
  };
}

// How late the programme will finish, in fractional seconds, never below 0.
export function projectedDelaySeconds(projection: Projection): number {
  if (projection.plannedFinish === null) return Math.max(0, projection.varianceSeconds);
  return Math.max(0, (projection.projectedFinish - projection.plannedFinish) / 1000);
}

export function paceLabel(varianceSeconds: number): PaceLabel {
  const minutes = Math.round(varianceSeconds / 60);
  if (minutes === 0) return { label: "ON TIME", tone: "ontime" };
  const amount = formatVariance(varianceSeconds);
  return minutes > 0
    ? { label: `${amount} BEHIND`, tone: "behind" }
    : { label: `${amount} AHEAD`, tone: "ahead" };
}

// Takes time from the nearest flexible items first and only then shortens or skips optional
// ones; protected items, the current item and items already passed are never touched.
export function buildRecoveryPlan(session: LiveSession, delaySeconds: number): RecoveryPlan {
  const requested = Number.isFinite(delaySeconds) ? Math.max(0, Math.ceil(delaySeconds)) : 0;
  let left = requested;
  const changes: RecoveryChange[] = [];
  const upcoming = session.items.filter((item) => item.status === "upcoming");

  const take = (item: LiveSessionItem, seconds: number, action: RecoveryAction) => {
    changes.push({
      itemId: item.id,
      title: item.title,
      fromSeconds: item.adjustedDuration,
      toSeconds: item.adjustedDuration - seconds,
      action,
    });
    left -= seconds;
  };

  for (const item of upcoming.filter((candidate) => candidate.pacePolicy === "flexible")) {
    if (left <= 0) break;
    const allocation = item.adjustedDuration;
    const cutLimit = Math.max(
      0,
      Math.min(Math.floor(allocation * FLEXIBLE_SHARE), allocation - FLEXIBLE_FLOOR_SECONDS),
    );
    const seconds = Math.min(left, cutLimit);
    if (seconds > 0) take(item, seconds, "shorten");
  }
  for (const item of upcoming.filter((candidate) => candidate.pacePolicy === "optional")) {
    if (left <= 0) break;
    const seconds = Math.min(left, item.adjustedDuration);
    if (seconds > 0) take(item, seconds, seconds === item.adjustedDuration ? "skip" : "shorten");
  }
  return {
    requestedSeconds: requested,
    recoveredSeconds: requested - left,
    remainingDelaySeconds: left,
    changes,
  };
}
