// The texts of one event row on the reports page and of its item table.
import {
  completionPercent,
  finishVariance,
  signedDuration,
  type ServiceReport,
  type ServiceReportItem,
} from "../../stores/serviceReports";

export interface EventOutcome {
  text: string;
  // Finished later than planned: shown in red with a rising trend.
  late: boolean;
}

export function eventOutcome(report: ServiceReport): EventOutcome {
  const variance = finishVariance(report);
  const completion = completionPercent(report);
  const text =
    completion < 100
      ? `${completion}% completed`
      : variance > 0
        ? `${signedDuration(variance)} late`
        : variance < 0
          ? `${signedDuration(variance)} early`
          : "On time";
  return { text, late: variance > 0 };
}

// "not-run" reads "Not Run".
export function itemStatusText(status: ServiceReportItem["status"]): string {
  return status
    .replace("-", " ")
    .split(" ")
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(" ");
}

export interface ItemDifference {
  text: string;
  over: boolean;
}

export function itemDifference(item: ServiceReportItem): ItemDifference {
  if (item.actualSeconds === null) return { text: "—", over: false };
  const difference = item.actualSeconds - item.plannedSeconds;
  return {
    text: difference === 0 ? "On time" : signedDuration(difference),
    over: difference > 0,
  };
}

// The local date and time an event started, as the row shows it.
export function eventStartText(instant: number, clockText: string): string {
  const date = new Date(instant).toLocaleDateString("en-GB", {
    weekday: "short",
    day: "numeric",
    month: "short",
    year: "numeric",
  });
  return `${date}, ${clockText}`;
}
