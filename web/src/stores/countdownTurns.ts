// When the whole seconds a counting timer shows turn over. The 100 ms refresh alone shows each
// new second up to 100 ms late, and each window late by a different amount; one extra refresh
// right at every turn makes all windows show it together.
import type { Clock } from "../lib/windowClock";

const SECOND_MS = 1000;

// Milliseconds from `now` to the first whole millisecond at which the clock text of a timer
// reaching zero at `endsAt` differs from the text now. Up to zero the text floors the seconds
// left, so it turns just after each whole second (00:00 becomes -00:00 just after zero); past
// zero it floors the seconds over, so it turns on each whole second.
export function msToNextSecondTurn(endsAt: number, now: number): number {
  const untilZero = endsAt - now;
  if (untilZero >= 0) return Math.floor(untilZero % SECOND_MS) + 1;
  return Math.ceil(SECOND_MS - (-untilZero % SECOND_MS));
}

// Calls `onTurn` at every turn of the timer's seconds until the returned function is called.
export function followSecondTurns(endsAt: number, onTurn: () => void, clock: Clock): () => void {
  let stopped = false;
  let cancel = clock.after(msToNextSecondTurn(endsAt, clock.now()), turn);
  function turn() {
    onTurn();
    // The redraw may itself have stopped the following.
    if (stopped) return;
    // Measured again from the clock, so a timer that fired early only brings the next call closer.
    cancel = clock.after(msToNextSecondTurn(endsAt, clock.now()), turn);
  }
  return () => {
    stopped = true;
    cancel();
  };
}
