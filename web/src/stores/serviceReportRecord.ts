// One service report: the frozen record of a completed live session, and the checks a stored
// report must pass to be read back.
import { isFiniteNumber, isFiniteOrNull, isOneOf, isRecord, isText } from "../lib/fieldChecks";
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

function isServiceReportItem(item: unknown): boolean {
  return (
    isRecord(item) &&
    isText(item.id) &&
    isText(item.title) &&
    isFiniteNumber(item.plannedSeconds) &&
    isFiniteNumber(item.allocatedSeconds) &&
    isFiniteOrNull(item.actualSeconds) &&
    isOneOf(itemStatuses, item.status)
  );
}

export function isServiceReport(report: unknown): report is ServiceReport {
  return (
    isRecord(report) &&
    isText(report.id) &&
    isText(report.programmeId) &&
    isText(report.programmeName) &&
    isFiniteNumber(report.actualStart) &&
    isFiniteNumber(report.actualEnd) &&
    isFiniteOrNull(report.scheduledStart) &&
    Array.isArray(report.items) &&
    report.items.length <= REPORT_ITEM_LIMIT &&
    report.items.every(isServiceReportItem)
  );
}
