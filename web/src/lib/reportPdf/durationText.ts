// The duration and outcome texts of the report documents (ASCII only, unlike the page's).

// Halves toward +infinity, as every report metric rounds.
const roundHalfUp = Math.round;

/** 1h 5m, 5m 20s, 5m, 45s or 0s; "-" in front of a negative duration. */
export function reportDurationText(seconds: number): string {
  const whole = Math.abs(roundHalfUp(seconds));
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const rest = whole % 60;
  const text =
    hours > 0
      ? `${hours}h ${minutes}m`
      : minutes > 0
        ? rest > 0
          ? `${minutes}m ${rest}s`
          : `${minutes}m`
        : `${rest}s`;
  return seconds < 0 ? `-${text}` : text;
}

/** "On plan" only for exactly 0, so 0.3 seconds still read "0s over". */
export function planOutcomeText(seconds: number): string {
  if (seconds === 0) return "On plan";
  return seconds > 0
    ? `${reportDurationText(seconds)} over`
    : `${reportDurationText(-seconds)} under`;
}
