// What the activity page shows of the log: newest first, one category or all, and a search that
// reads the action, detail and actor as one text joined by blanks.
import type { ActivityCategory, ActivityEntry } from "./activityLog";

export type ActivityFilter = "all" | ActivityCategory;

export function shownActivity(
  entries: readonly ActivityEntry[],
  category: ActivityFilter,
  search: string,
): ActivityEntry[] {
  const needle = search.trim().toLowerCase();
  return [...entries]
    .reverse()
    .filter((entry) => category === "all" || entry.category === category)
    .filter(
      (entry) =>
        needle === "" ||
        `${entry.action} ${entry.detail} ${entry.actor}`.toLowerCase().includes(needle),
    );
}
