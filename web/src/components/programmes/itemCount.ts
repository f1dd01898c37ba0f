import { formatDurationShort } from "../../stores/programmeStore";

// "3 items · 1h 5m"
export function itemCountText(count: number, totalSeconds: number): string {
  return `${count} ${count === 1 ? "item" : "items"} · ${formatDurationShort(totalSeconds)}`;
}
