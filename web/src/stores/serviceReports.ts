// The service reports of this computer: the last 250 completed sessions, oldest first, kept
// whole in local storage. Each window holds a copy and takes another window's list whole.
import { parseJson, readLocal, writeLocal } from "../lib/storage";
import type { LiveSession } from "./liveSessionModel";
import { buildServiceReport, isServiceReport, type ServiceReport } from "./serviceReportRecord";
import { useStartedStore } from "./useStartedStore";
import { createListeners, onceInWindow } from "./storeCore";

export {
  buildServiceReport,
  isServiceReport,
  REPORT_ITEM_LIMIT,
  type ServiceReport,
  type ServiceReportItem,
} from "./serviceReportRecord";
export {
  actualSeconds,
  completionPercent,
  finishVariance,
  plannedTotal,
  reportSummary,
  serviceReportCsv,
  signedDuration,
  type ReportSummary,
} from "./serviceReportMetrics";
export {
  isRangeComplete,
  isRangeValid,
  periodLabel,
  rangeProblem,
  reportPeriods,
  reportsInPeriod,
  type ReportPeriod,
  type ReportPeriodChoice,
} from "./serviceReportPeriod";

export const REPORTS_STORAGE_KEY = "koravent.reports.v1";
export const REPORT_LIST_LIMIT = 250;

export interface ServiceReportStore {
  ensureLoaded(): void;
  getReports(): readonly ServiceReport[];
  subscribe(listener: () => void): () => void;
  record(session: LiveSession): void;
}

const EMPTY: readonly ServiceReport[] = Object.freeze([]);

// The valid reports of a stored text, newest 250; undefined when it is not a JSON list. An
// absent key reads as an empty list.
function parseReports(text: string | null): ServiceReport[] | undefined {
  const parsed = parseJson(text ?? "[]");
  if (!Array.isArray(parsed)) return undefined;
  return parsed.filter(isServiceReport).slice(-REPORT_LIST_LIMIT);
}

export function createServiceReports(clock: { now(): number }): ServiceReportStore {
  let reports: readonly ServiceReport[] = EMPTY;
  const { subscribe, notify } = createListeners();

  const ensureLoaded = onceInWindow(() => {
    reports = parseReports(readLocal(REPORTS_STORAGE_KEY)) ?? EMPTY;
    window.addEventListener("storage", (event) => {
      if (event.key !== REPORTS_STORAGE_KEY && event.key !== null) return;
      const next = parseReports(event.newValue);
      if (next === undefined) return;
      reports = next;
      notify();
    });
    notify();
  });

  return {
    ensureLoaded,
    getReports: () => reports,
    subscribe,
    record(session) {
      if (typeof window === "undefined") return;
      if (session.status !== "completed" || session.actualEnd === null) return;
      ensureLoaded();
      if (reports.some((report) => report.id === session.id)) return;
      const report = buildServiceReport({ ...session, actualEnd: session.actualEnd }, clock.now());
      reports = [...reports, report].slice(-REPORT_LIST_LIMIT);
      writeLocal(REPORTS_STORAGE_KEY, JSON.stringify(reports));
      notify();
    },
  };
}

const store = createServiceReports({ now: () => Date.now() });

export const recordCompletedSession = (session: LiveSession): void => store.record(session);
export const ensureServiceReportsLoaded = (): void => store.ensureLoaded();
export const getServiceReports = (): readonly ServiceReport[] => store.getReports();
export const subscribeServiceReports = (listener: () => void): (() => void) =>
  store.subscribe(listener);

export function useServiceReports(): readonly ServiceReport[] {
  return useStartedStore(
    subscribeServiceReports,
    getServiceReports,
    ensureServiceReportsLoaded,
  );
}
