// The session changes of the live engine as pure functions: each takes a session and gives the
// changed copy. The engine adds the timer, macros, storage and the activity log around them.
import type { RecoveryChange } from "../lib/eventPace";
import { newRecordId } from "../lib/recordId";
import type { Programme } from "./programmeModel";
import { pacePolicyOf } from "./programmeModel";
import {
  currentItemIndex,
  scheduledStartOf,
  type LiveSession,
  type LiveSessionItem,
} from "./liveSessionModel";

export function newLiveSession(
  programme: Programme,
  now: number,
  random: () => number,
): LiveSession {
  return {
    id: newRecordId("ls", now, random),
    programmeId: programme.id,
    programmeName: programme.name,
    scheduledStart: scheduledStartOf(programme, now),
    actualStart: now,
    actualEnd: null,
    currentItemId: null,
    status: "live",
    updatedAt: now,
    items: programme.items.map((source) => {
      const item: LiveSessionItem = {
        id: newRecordId("lsi", now, random),
        programmeItemId: source.id,
        title: source.title,
        plannedDuration: source.durationSeconds,
        adjustedDuration: source.durationSeconds,
        pacePolicy: pacePolicyOf(source.pacePolicy),
        actualStart: null,
        actualEnd: null,
        actualDuration: null,
        status: "upcoming",
      };
      if (source.proPresenterMacroId) item.proPresenterMacroId = source.proPresenterMacroId;
      return item;
    }),
  };
}

const withItem = (
  session: LiveSession,
  itemId: string,
  change: (item: LiveSessionItem) => LiveSessionItem,
): LiveSession => ({
  ...session,
  items: session.items.map((item) => (item.id === itemId ? change(item) : item)),
});

// The session side of an item start; the caller starts the timer and fires the macro.
export function markItemStarted(session: LiveSession, itemId: string, at: number): LiveSession {
  return {
    ...withItem(session, itemId, (item) => ({
      ...item,
      status: "current",
      actualStart: at,
      actualEnd: null,
      actualDuration: null,
    })),
    currentItemId: itemId,
  };
}

// Closes the item being run as completed. An item that is no longer "current" (the last item, already
// completed by Next) keeps its times, so idle time never counts as running time.
export function closeCurrentItem(session: LiveSession, at: number): LiveSession {
  const index = currentItemIndex(session);
  const item = session.items[index];
  if (item === undefined || item.status !== "current") return session;
  return withItem(session, item.id, (current) => ({
    ...current,
    status: "completed",
    actualEnd: at,
    actualDuration:
      current.actualStart === null ? 0 : Math.round((at - current.actualStart) / 1000),
  }));
}

// Upcoming items strictly between two places of the running order become "skipped".
export function skipUpcomingBetween(session: LiveSession, from: number, to: number): LiveSession {
  return {
    ...session,
    items: session.items.map((item, at) =>
      at > from && at < to && item.status === "upcoming" ? { ...item, status: "skipped" } : item,
    ),
  };
}

export function finishSession(session: LiveSession, at: number): LiveSession {
  const closed = closeCurrentItem(session, at);
  return {
    ...closed,
    status: "completed",
    actualEnd: at,
    currentItemId: null,
    items: closed.items.map((item) =>
      item.status === "upcoming" ? { ...item, status: "not-run" } : item,
    ),
  };
}

// An approved plan applied whole, or null when any change no longer fits the session: the
// item is gone, has started or been passed, is protected, or the new allocation is out of range.
export function withRecovery(
  session: LiveSession,
  changes: readonly RecoveryChange[],
): LiveSession | null {
  const fits = changes.every((change) => {
    const item = session.items.find((candidate) => candidate.id === change.itemId);
    return (
      item !== undefined &&
      item.status === "upcoming" &&
      item.pacePolicy !== "protected" &&
      Number.isFinite(change.toSeconds) &&
      change.toSeconds >= 0 &&
      change.toSeconds <= item.adjustedDuration
    );
  });
  if (!fits) return null;
  let next = session;
  for (const change of changes) {
    next = withItem(next, change.itemId, (item) => ({
      ...item,
      adjustedDuration: change.toSeconds,
      status: change.action === "skip" && change.toSeconds === 0 ? "skipped" : item.status,
    }));
  }
  return next;
}

// The upcoming items in the given order, each put into a place an upcoming item held, or null
// unless the ids are exactly the upcoming items, each once.
export function withUpcomingOrder(
  session: LiveSession,
  orderedIds: readonly string[],
): LiveSession | null {
  const upcoming = session.items.filter((item) => item.status === "upcoming");
  const byId = new Map(upcoming.map((item) => [item.id, item]));
  const exact =
    orderedIds.length === upcoming.length &&
    new Set(orderedIds).size === orderedIds.length &&
    orderedIds.every((id) => byId.has(id));
  if (!exact) return null;
  const reordered = orderedIds.map((id) => byId.get(id)!);
  let next = 0;
  return {
    ...session,
    items: session.items.map((item) => (item.status === "upcoming" ? reordered[next++]! : item)),
  };
}

export const setAllocation = (session: LiveSession, itemId: string, seconds: number) =>
  withItem(session, itemId, (item) => ({ ...item, adjustedDuration: seconds }));

export const restartItem = (session: LiveSession, itemId: string, at: number) =>
  withItem(session, itemId, (item) => ({
    ...item,
    adjustedDuration: item.plannedDuration,
    actualStart: at,
  }));
