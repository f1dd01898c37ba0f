// The clock and one-shot timers of this window, handed to timed code as a value so its tests
// can set every instant exactly.
export interface Clock {
  now(): number;
  // Runs `task` once after `delayMs`; the returned function cancels it.
  after(delayMs: number, task: () => void): () => void;
}

export const windowClock: Clock = {
  now: () => Date.now(),
  after(delayMs, task) {
    const timer = setTimeout(task, delayMs);
    return () => clearTimeout(timer);
  },
};
