// Test support: live sessions built by hand, for the pure functions over them.
import type { LiveSession, LiveSessionItem } from "../stores/liveSessionModel";

export function sessionItem(id: string, overrides: Partial<LiveSessionItem> = {}): LiveSessionItem {
  const planned = overrides.plannedDuration ?? 600;
  return {
    id,
    programmeItemId: `itm-${id}`,
    title: id,
    plannedDuration: planned,
    adjustedDuration: planned,
    pacePolicy: "flexible",
    actualStart: null,
    actualEnd: null,
    actualDuration: null,
    status: "upcoming",
    ...overrides,
  };
}

export function liveSession(
  items: LiveSessionItem[],
  overrides: Partial<LiveSession> = {},
): LiveSession {
  return {
    id: "ls-test",
    programmeId: "prg-test",
    programmeName: "Sunday Service",
    scheduledStart: null,
    actualStart: 0,
    actualEnd: null,
    currentItemId: items.find((item) => item.status === "current")?.id ?? null,
    status: "live",
    updatedAt: 0,
    items,
    ...overrides,
  };
}
