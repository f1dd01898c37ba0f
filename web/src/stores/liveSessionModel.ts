// The running instance of a programme, as stored, and what the consoles, the stage renderer
// and the room client read from it.
import {
  isFiniteNumber,
  isFiniteOrNull,
  isOneOf,
  isRecord,
  isText,
  isTextOrNull,
  type Fields,
} from "../lib/fieldChecks";
import { addDays, todayDate } from "../lib/programmeTime";
import { parseJson } from "../lib/storage";
import type { PacePolicy, Programme } from "./programmeModel";
import { pacePolicyOf } from "./programmeModel";

export const itemStatuses = ["upcoming", "current", "completed", "skipped", "not-run"] as const;
export type ItemStatus = (typeof itemStatuses)[number];
export type LiveSessionStatus = "live" | "completed";

// The timer's message during the countdown to a programme's scheduled start.
export const PRE_EVENT_MESSAGE = "EVENT STARTING SOON";

export interface LiveSessionItem {
  id: string;
  programmeItemId: string;
  title: string;
  plannedDuration: number;
  // The approved allocation: changed by adjustments and approved recovery plans.
  adjustedDuration: number;
  pacePolicy: PacePolicy;
  proPresenterMacroId?: string;
  actualStart: number | null;
  actualEnd: number | null;
  actualDuration: number | null;
  status: ItemStatus;
}

export interface LiveSession {
  id: string;
  programmeId: string;
  programmeName: string;
  scheduledStart: number | null;
  actualStart: number;
  actualEnd: number | null;
  currentItemId: string | null;
  status: LiveSessionStatus;
  updatedAt: number;
  items: LiveSessionItem[];
}

export interface SessionItemCounts {
  planned: number;
  completed: number;
  skipped: number;
  notRun: number;
  remaining: number;
}

export function currentItemIndex(session: LiveSession): number {
  if (session.currentItemId === null) return -1;
  return session.items.findIndex((item) => item.id === session.currentItemId);
}

export function currentItem(session: LiveSession): LiveSessionItem | undefined {
  return session.items[currentItemIndex(session)];
}

export function nextUpcomingItem(session: LiveSession): LiveSessionItem | undefined {
  const index = currentItemIndex(session);
  if (index < 0) return undefined;
  return session.items.find((item, at) => at > index && item.status === "upcoming");
}

export function sessionItemCounts(session: LiveSession): SessionItemCounts {
  const count = (...statuses: ItemStatus[]) =>
    session.items.filter((item) => statuses.includes(item.status)).length;
  return {
    planned: session.items.length,
    completed: count("completed"),
    skipped: count("skipped"),
    notRun: count("not-run"),
    remaining: count("upcoming", "current"),
  };
}

const numberPart = (text: string) => (text === "" ? undefined : Number(text));

// The local time of a date at a start time, seconds 0; null when the texts make no time.
function startOnDate(date: string, startTime: string): number | null {
  const [year, month, day] = date.split("-").map(numberPart);
  const [hours, minutes] = startTime.split(":").map(numberPart);
  if (!year || !month || !day || hours === undefined || minutes === undefined) return null;
  const start = new Date(year, month - 1, day, hours, minutes, 0, 0).getTime();
  return Number.isFinite(start) ? start : null;
}

// The local start of a programme with seconds 0, for a launch at `launchedAt`; null without a
// start time or when the texts make no time. Without a date it is the occurrence of the start
// time nearest to the launch, before or after: launched at 00:10 for 23:30, the programme
// belonged to the evening just gone, not to the coming one. Exactly 12 hours either way counts
// as the coming occurrence.
export function scheduledStartOf(
  programme: Pick<Programme, "date" | "startTime">,
  launchedAt: number = Date.now(),
): number | null {
  if (programme.startTime === "") return null;
  if (programme.date) return startOnDate(programme.date, programme.startTime);
  const launchDay = todayDate(launchedAt);
  const distance = (at: number) => Math.abs(at - launchedAt);
  let nearest: number | null = null;
  for (const days of [-1, 0, 1]) {
    const start = startOnDate(addDays(launchDay, days), programme.startTime);
    if (start !== null && (nearest === null || distance(start) <= distance(nearest))) {
      nearest = start;
    }
  }
  return nearest;
}

const sessionStatuses: readonly LiveSessionStatus[] = ["live", "completed"];

function isStoredItem(item: Fields): boolean {
  return (
    isText(item.id) &&
    isText(item.programmeItemId) &&
    isText(item.title) &&
    isFiniteNumber(item.plannedDuration) &&
    isFiniteNumber(item.adjustedDuration) &&
    (item.proPresenterMacroId === undefined || isText(item.proPresenterMacroId)) &&
    isFiniteOrNull(item.actualStart) &&
    isFiniteOrNull(item.actualEnd) &&
    isFiniteOrNull(item.actualDuration) &&
    isOneOf(itemStatuses, item.status)
  );
}

function isStoredSession(session: Fields & { items: Fields[] }): boolean {
  return (
    isText(session.id) &&
    isText(session.programmeId) &&
    isText(session.programmeName) &&
    isFiniteOrNull(session.scheduledStart) &&
    isFiniteNumber(session.actualStart) &&
    isFiniteOrNull(session.actualEnd) &&
    isTextOrNull(session.currentItemId) &&
    isOneOf(sessionStatuses, session.status) &&
    isFiniteNumber(session.updatedAt) &&
    session.items.every(isStoredItem)
  );
}

// The stored session, or null when the text holds none. A session with a field of the wrong
// kind is dropped whole: the consoles, the displays and the report recorder all read its texts
// and times. Items stored before pace policies existed run as flexible.
export function parseStoredSession(text: string | null): LiveSession | null {
  const stored = parseJson(text);
  if (!isRecord(stored) || !Array.isArray(stored.items)) return null;
  const session = {
    ...stored,
    items: stored.items
      .filter(isRecord)
      .map((item) => ({ ...item, pacePolicy: pacePolicyOf(item.pacePolicy) })),
  };
  return isStoredSession(session) ? (session as unknown as LiveSession) : null;
}
