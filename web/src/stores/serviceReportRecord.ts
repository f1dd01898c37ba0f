// One service report: the frozen record of a completed live session, and the checks a stored
// report must pass to be read back.
import { itemStatuses, type ItemStatus, type LiveSession } from "./liveSessionModel";

export const REPORT_ITEM_LIMIT = 500;
const TEXT_LIMIT = 120;

export interface ServiceReportItem {
  id: string;
  title: string;
  plannedSeconds: number;
  allocatedSeconds: number;
  actualSeconds: number | null;
  status: ItemStatus;
}

export interface ServiceReport {
  id: string;
  programmeId: string;
  programmeName: string;
  scheduledStart: number | null;
  actualStart: number;
  actualEnd: number;
  createdAt: number;
  items: ServiceReportItem[];
}

const cut = (text: string, fallback: string) => text.trim().slice(0, TEXT_LIMIT) || fallback;

// A session with more items than a stored report may hold keeps its first ones, so the whole
// report is not dropped the next time the list is read.
export function buildServiceReport(
  session: LiveSession & { actualEnd: number },
  createdAt: number,
): ServiceReport {
  return {
    id: session.id,
    programmeId: session.programmeId,
    programmeName: cut(session.programmeName, "Untitled programme"),
    scheduledStart: session.scheduledStart,
    actualStart: session.actualStart,
    actualEnd: session.actualEnd,
    createdAt,
    items: session.items.slice(0, REPORT_ITEM_LIMIT).map((item) => ({
      id: item.id,
      title: cut(item.title, "Untitled item"),
      plannedSeconds: Math.max(0, item.plannedDuration),
      allocatedSeconds: Math.max(0, item.adjustedDuration),
      actualSeconds: item.actualDuration === null ? null : Math.max(0, item.actualDuration),
      status: item.status,
    })),
  };
}

const isText = (value: unknown) => typeof value === "string";
const isFinite = (value: unknown) => typeof value === "number" && Number.isFinite(value);
const isFiniteOrNull = (value: unknown) => value === null || isFinite(value);

function isServiceReportItem(value: unknown): boolean {
  if (typeof value !== "object" || value === null) return false;
  const item = value as Record<string, unknown>;
  return (
    isText(item.id) &&
    isText(item.title) &&
    isFinite(item.plannedSeconds) &&
    isFinite(item.allocatedSeconds) &&
    isFiniteOrNull(item.actualSeconds) &&
    itemStatuses.includes(item.status as ItemStatus)
  );
}

export function isServiceReport(value: unknown): value is ServiceReport {
  if (typeof value !== "object" || value === null) return false;
  const report = value as Record<string, unknown>;
  return (
    isText(report.id) &&
    isText(report.programmeId) &&
    isText(report.programmeName) &&
    isFinite(report.actualStart) &&
    isFinite(report.actualEnd) &&
    isFiniteOrNull(report.scheduledStart) &&
    Array.isArray(report.items) &&
    report.items.length <= REPORT_ITEM_LIMIT &&
    report.items.every(isServiceReportItem)
  );
}
