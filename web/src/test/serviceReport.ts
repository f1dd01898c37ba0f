// Test support: service reports as the recorder stores them, with only what a test cares about.
import type { ServiceReport, ServiceReportItem } from "../stores/serviceReports";

export function reportItem(
  id: string,
  overrides: Partial<ServiceReportItem> = {},
): ServiceReportItem {
  // Allocated and run as planned unless told otherwise.
  const planned = overrides.plannedSeconds ?? 600;
  return {
    id,
    title: `Item ${id}`,
    plannedSeconds: planned,
    allocatedSeconds: planned,
    actualSeconds: planned,
    status: "completed",
    ...overrides,
  };
}

export function serviceReport(
  id: string,
  items: ServiceReportItem[],
  overrides: Partial<ServiceReport> = {},
): ServiceReport {
  const actualStart = overrides.actualStart ?? Date.UTC(2026, 2, 1, 10, 0);
  const planned = items.reduce((total, item) => total + item.plannedSeconds, 0);
  return {
    id,
    programmeId: `prg-${id}`,
    programmeName: `Service ${id}`,
    scheduledStart: null,
    actualStart,
    actualEnd: actualStart + planned * 1000,
    createdAt: actualStart + planned * 1000,
    items,
    ...overrides,
  };
}
