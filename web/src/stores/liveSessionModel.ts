// The running instance of a programme, as stored, and what the consoles, the stage renderer
// and the room client read from it.
import { todayDate } from "../lib/programmeTime";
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

// The local start of a programme with seconds 0: its date (today when empty) at its start
// time; null without a start time or when the texts make no time.
export function scheduledStartOf(
  programme: Pick<Programme, "date" | "startTime">,
  now: number = Date.now(),
): number | null {
  if (programme.startTime === "") return null;
  const [year, month, day] = (programme.date || todayDate(now)).split("-").map(numberPart);
  const [hours, minutes] = programme.startTime.split(":").map(numberPart);
  if (!year || !month || !day || hours === undefined || minutes === undefined) return null;
  const start = new Date(year, month - 1, day, hours, minutes, 0, 0).getTime();
  return Number.isFinite(start) ? start : null;
}

// The stored session, or null when the text holds none. Items stored before pace policies
// existed run as flexible.
export function parseStoredSession(text: string | null): LiveSession | null {
  const stored = parseJson(text);
  if (typeof stored !== "object" || stored === null) return null;
  const session = stored as Partial<LiveSession>;
  if (!Array.isArray(session.items)) return null;
  return {
    ...session,
    items: session.items
      .filter((item) => typeof item === "object" && item !== null)
      .map((item) => ({ ...item, pacePolicy: pacePolicyOf(item.pacePolicy) })),
  } as LiveSession;
}
