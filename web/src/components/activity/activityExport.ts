// The activity page's export of what it shows, newest first.
import { saveCsvExport } from "../../lib/csvExport";
import { activityCsv, type ActivityEntry } from "../../stores/activityLog";

export const activityTexts = {
  downloaded: "Activity log downloaded.",
  failed: "Koravent could not export the activity log. Please try again.",
  cleared: "Activity log cleared.",
} as const;

export function saveActivityCsv(shown: readonly ActivityEntry[]): Promise<string> {
  return saveCsvExport({
    content: activityCsv(shown),
    command: "save_activity_log",
    fileName: "Koravent-activity-log.csv",
    downloaded: activityTexts.downloaded,
    failed: activityTexts.failed,
  });
}
