// Clock times of day in the operator's 12- or 24-hour format; "—" stands for no time.
import type { TimeFormat } from "./localeTime";

const twoDigits = (value: number) => String(value).padStart(2, "0");
export const NO_TIME = "—";

// With `seconds`, the time reads to the second ("13:05:09", "1:05:09 PM").
export function timeOfDayText(
  hours: number,
  minutes: number,
  format: TimeFormat,
  seconds?: number,
): string {
  const rest = `${twoDigits(minutes)}${seconds === undefined ? "" : `:${twoDigits(seconds)}`}`;
  if (format === "24h") return `${twoDigits(hours)}:${rest}`;
  const hour = hours % 12 === 0 ? 12 : hours % 12;
  return `${hour}:${rest} ${hours < 12 ? "AM" : "PM"}`;
}

// "9:05" or "13:00" as stored in a programme; any other text is shown as it is.
export function clockTextIn(text: string, format: TimeFormat): string {
  if (text === "") return NO_TIME;
  const match = /^(\d{1,2}):(\d{2})$/.exec(text);
  return match ? timeOfDayText(Number(match[1]), Number(match[2]), format) : text;
}

export function instantTimeIn(
  epochMs: number | null | undefined,
  format: TimeFormat,
  withSeconds = false,
): string {
  if (epochMs === null || epochMs === undefined || !Number.isFinite(epochMs)) return NO_TIME;
  const date = new Date(epochMs);
  const seconds = withSeconds ? date.getSeconds() : undefined;
  return timeOfDayText(date.getHours(), date.getMinutes(), format, seconds);
}
