// The one place where operator durations and programme clock times are read and written.
// Durations are whole seconds; dates are YYYY-MM-DD and clock times HH:MM in local time.

const twoDigits = (value: number) => String(value).padStart(2, "0");
const MINUTES_PER_DAY = 1440;

// Whole seconds, never negative; a value that is not a number counts as none.
function wholeSeconds(seconds: number): number {
  return Number.isFinite(seconds) ? Math.max(0, Math.round(seconds)) : 0;
}

// "5" is five minutes; "m:ss" and "h:mm:ss" take parts of one or two digits, and a part above
// 59 is simply added. Blanks anywhere are ignored.
export function parseDuration(text: string): number | null {
  const compact = text.replace(/\s+/g, "");
  if (compact === "") return null;
  if (/^\d+$/.test(compact)) return Number(compact) * 60;
  const parts = compact.split(":");
  if (parts.length < 2 || parts.length > 3 || !parts.every((part) => /^\d{1,2}$/.test(part))) {
    return null;
  }
  return parts.reduce((total, part) => total * 60 + Number(part), 0);
}

// mm:ss, or h:mm:ss from one hour on.
export function formatDurationClock(seconds: number): string {
  const total = wholeSeconds(seconds);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const rest = total % 60;
  return hours > 0
    ? `${hours}:${twoDigits(minutes)}:${twoDigits(rest)}`
    : `${twoDigits(minutes)}:${twoDigits(rest)}`;
}

// "1h 30m", "2h", "45m". Minutes are rounded, so 3,599 s reads "60m"; from one hour on a rounded
// 60 minutes is carried into the hours ("2h", never "1h 60m").
export function formatDurationShort(seconds: number): string {
  const total = wholeSeconds(seconds);
  let hours = Math.floor(total / 3600);
  let minutes = Math.round((total - hours * 3600) / 60);
  if (hours > 0 && minutes === 60) {
    hours += 1;
    minutes = 0;
  }
  if (hours === 0) return `${minutes}m`;
  return minutes === 0 ? `${hours}h` : `${hours}h ${minutes}m`;
}

// The size of a schedule variance in whole minutes: "5 MIN", "1 HR", "1 HR 5 MIN".
export function formatVariance(seconds: number): string {
  const total = Math.round(Math.abs(seconds) / 60);
  const hours = Math.floor(total / 60);
  const minutes = total % 60;
  if (hours === 0) return `${minutes} MIN`;
  return minutes === 0 ? `${hours} HR` : `${hours} HR ${minutes} MIN`;
}

const CLOCK_FORM = /^(\d{1,2}):(\d{2})$/;

export interface ClockWithDayOffset {
  time: string;
  dayOffset: number;
}

// The clock time some seconds later (rounded to the minute, wrapped past midnight) and how many
// whole days were passed; null when the clock text is not H:MM or HH:MM.
export function clockWithDayOffset(clock: string, seconds: number): ClockWithDayOffset | null {
  const match = CLOCK_FORM.exec(clock);
  if (match === null) return null;
  const minutes = Math.round(Number(match[1]) * 60 + Number(match[2]) + seconds / 60);
  const ofDay = ((minutes % MINUTES_PER_DAY) + MINUTES_PER_DAY) % MINUTES_PER_DAY;
  return {
    time: `${twoDigits(Math.floor(ofDay / 60))}:${twoDigits(ofDay % 60)}`,
    dayOffset: Math.floor(minutes / MINUTES_PER_DAY),
  };
}

export function addSecondsToClock(clock: string, seconds: number): string | null {
  return clockWithDayOffset(clock, seconds)?.time ?? null;
}

// The local midnight of a YYYY-MM-DD date, or null when the text is no real calendar date.
function localDate(date: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (match === null) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const value = new Date(year, month - 1, day);
  const real =
    value.getFullYear() === year && value.getMonth() === month - 1 && value.getDate() === day;
  return real ? value : null;
}

const dateText = (value: Date) =>
  `${value.getFullYear()}-${twoDigits(value.getMonth() + 1)}-${twoDigits(value.getDate())}`;

// "Saturday 7 March 2026" in British English; null for an empty or invalid date.
export function formatLongDate(date: string): string | null {
  const value = localDate(date);
  if (value === null) return null;
  return value.toLocaleDateString("en-GB", {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  });
}

export function todayDate(instant: number = Date.now()): string {
  return dateText(new Date(instant));
}

export function currentClockTime(instant: number = Date.now()): string {
  const value = new Date(instant);
  return `${twoDigits(value.getHours())}:${twoDigits(value.getMinutes())}`;
}

// The local date-time of a date and a clock time, seconds 0; null when either is malformed.
export function localDateTime(date: string, time: string): Date | null {
  const day = localDate(date);
  const match = CLOCK_FORM.exec(time);
  if (day === null || match === null) return null;
  const [hours, minutes] = [Number(match[1]), Number(match[2])];
  if (hours > 23 || minutes > 59) return null;
  day.setHours(hours, minutes, 0, 0);
  return day;
}

// Before the current minute; a time within the present minute still counts as to come.
export function isInPast(date: string, time: string, now: number = Date.now()): boolean {
  const value = localDateTime(date, time);
  if (value === null) return false;
  const currentMinute = new Date(now);
  currentMinute.setSeconds(0, 0);
  return value.getTime() < currentMinute.getTime();
}

export function addDays(date: string, days: number): string {
  const value = localDate(date);
  if (value === null) return date;
  value.setDate(value.getDate() + days);
  return dateText(value);
}
