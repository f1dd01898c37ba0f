// Test support: an activity entry as the store keeps it, with only what a test cares about.
import type { ActivityEntry } from "../stores/activityLog";

export const activityEntry = (
  id: string,
  overrides: Partial<ActivityEntry> = {},
): ActivityEntry => ({
  id,
  occurredAt: Date.UTC(2026, 2, 1, 9, 0),
  category: "timer",
  action: "Timer started",
  detail: "20:00 countdown",
  actor: "Operator",
  ...overrides,
});
