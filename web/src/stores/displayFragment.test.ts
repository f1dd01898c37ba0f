import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createStateChannel } from "../lib/stateChannel";
import { openOutputWindow } from "./outputWindows";
import { createTimerEngine, TIMER_CHANNEL, TIMER_STORAGE_KEY } from "./timerEngine";
import { initialTimerSnapshot, type TimerSnapshot } from "./timerSnapshot";

const T0 = 1_700_000_000_000;
const TEN_YEARS_MS = 10 * 365 * 86_400_000;

const sameOrigin = () => ({ location: { origin: window.location.origin } });
const otherOrigin = () => ({ location: { origin: "http://localhost:9" } });
// What a browser gives for an opener of another origin: its address cannot be read.
const unreadable = () => ({
  get location(): Location {
    throw new DOMException("Blocked a frame from accessing a cross-origin frame.", "SecurityError");
  },
});

function openedBy(opener: object | null) {
  Object.defineProperty(window, "opener", { value: opener, configurable: true, writable: true });
}

// A state another page might craft: a far-future change time wins every merge.
const crafted: TimerSnapshot = {
  ...initialTimerSnapshot,
  sessionId: "dv-crafted",
  revision: 9,
  updatedAt: T0 + TEN_YEARS_MS,
  live: true,
  endsAt: T0 + TEN_YEARS_MS,
  startedAt: T0,
  message: "CRAFTED",
};

function windowEngine(desktop = false) {
  const channel = createStateChannel(TIMER_CHANNEL, TIMER_STORAGE_KEY);
  const engine = createTimerEngine({
    channel,
    now: () => T0,
    random: Math.random,
    log: () => {},
    schedule: () => {},
    isDesktopHost: () => desktop,
    openOutputWindow,
  });
  return { engine, channel };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 15));

beforeEach(() => {
  localStorage.clear();
  window.location.hash = "#dv=" + encodeURIComponent(JSON.stringify(crafted));
});
afterEach(() => {
  window.location.hash = "";
  openedBy(null);
});

describe("the display address", () => {
  it.each([
    { opener: "no opener", make: () => null, desktop: false, taken: false },
    { opener: "an opener of another origin", make: otherOrigin, desktop: false, taken: false },
    { opener: "an unreadable opener", make: unreadable, desktop: false, taken: false },
    { opener: "an opener of this origin", make: sameOrigin, desktop: false, taken: true },
    { opener: "no opener in the desktop host", make: () => null, desktop: true, taken: true },
  ])("with $opener is taken: $taken", ({ make, desktop, taken }) => {
    openedBy(make());
    const display = windowEngine(desktop);
    try {
      display.engine.ensureStarted();
      expect(display.engine.getSnapshot().message).toBe(taken ? "CRAFTED" : "");
    } finally {
      display.channel.stop();
    }
  });

  it("is shown but never written to storage, nor given to a window that asks", async () => {
    openedBy(sameOrigin());
    const display = windowEngine();
    const main = windowEngine();
    try {
      display.engine.ensureStarted();
      expect(display.engine.getSnapshot().message).toBe("CRAFTED");
      window.location.hash = "";
      // The main window opens later and asks every window for the timer.
      main.engine.ensureStarted();
      await settle();
      expect(localStorage.getItem(TIMER_STORAGE_KEY)).toBeNull();
      expect(main.engine.getSnapshot()).toEqual(initialTimerSnapshot);
    } finally {
      display.channel.stop();
      main.channel.stop();
    }
  });
});
