import { describe, expect, it } from "vitest";
import { formatClock } from "../lib/formatClock";
import type { Clock } from "../lib/windowClock";
import { followSecondTurns, msToNextSecondTurn } from "./countdownTurns";

// The clock text of a timer reaching zero at `endsAt`, as the views draw it at `now`.
const shown = (endsAt: number, now: number) => formatClock((endsAt - now) / 1000);

// A clock whose time moves only when the test runs the next timer.
function manualClock() {
  let time = 0;
  let pending: { at: number; task: () => void } | null = null;
  const clock: Clock = {
    now: () => time,
    after(delayMs, task) {
      const entry = { at: time + delayMs, task };
      pending = entry;
      return () => {
        if (pending === entry) pending = null;
      };
    },
  };
  const runNext = () => {
    const entry = pending;
    if (entry === null) return false;
    pending = null;
    time = entry.at;
    entry.task();
    return true;
  };
  return { clock, runNext, pending: () => pending };
}

describe("the next turn of the shown seconds", () => {
  it.each([
    ["whole-millisecond end", 5000],
    ["end between milliseconds", 5000.5],
    ["end just past a millisecond", 4999.25],
  ])("is the first millisecond the text changes, across zero (%s)", (_name, endsAt) => {
    const wrong: number[] = [];
    for (let now = 2000; now <= 8000; now += 1) {
      const delay = msToNextSecondTurn(endsAt, now);
      const before = shown(endsAt, now + delay - 1);
      const after = shown(endsAt, now + delay);
      if (delay < 1 || delay > 1000 || before !== shown(endsAt, now) || after === before)
        wrong.push(now);
    }
    expect(wrong).toEqual([]);
  });
});

describe("following the turns", () => {
  it("calls at each turn, just after each second to zero and on each second past it", () => {
    const { clock, runNext } = manualClock();
    const turns: number[] = [];
    followSecondTurns(2500, () => turns.push(clock.now()), clock);
    for (let step = 0; step < 5; step += 1) runNext();
    expect(turns).toEqual([501, 1501, 2501, 3500, 4500]);
  });

  it("leaves nothing waiting once stopped", () => {
    const { clock, runNext, pending } = manualClock();
    let turns = 0;
    const stop = followSecondTurns(90_000, () => (turns += 1), clock);
    runNext();
    stop();
    expect(pending()).toBeNull();
    expect(runNext()).toBe(false);
    expect(turns).toBe(1);
  });

  it("leaves nothing waiting when the turn's own redraw stops it", () => {
    const { clock, runNext, pending } = manualClock();
    const stop = followSecondTurns(90_000, () => stop(), clock);
    runNext();
    expect(pending()).toBeNull();
  });
});
