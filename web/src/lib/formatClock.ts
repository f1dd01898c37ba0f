const twoDigits = (value: number) => String(value).padStart(2, "0");

// The countdown text: mm:ss, or h:mm:ss from one hour, of the whole seconds of the absolute
// value, with "-" in front below zero (so -0.4 reads -00:00: overtime has begun).
export function formatClock(seconds: number): string {
  const negative = seconds < 0;
  const whole = Math.floor(Math.abs(seconds));
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const rest = whole % 60;
  const clock =
    hours > 0
      ? `${hours}:${twoDigits(minutes)}:${twoDigits(rest)}`
      : `${twoDigits(minutes)}:${twoDigits(rest)}`;
  return negative ? `-${clock}` : clock;
}
