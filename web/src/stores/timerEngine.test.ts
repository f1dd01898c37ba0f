import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { createStateChannel } from "../lib/stateChannel";
import {
  createTimerEngine,
  TIMER_CHANNEL,
  TIMER_STORAGE_KEY,
  type TimerEngineDeps,
} from "./timerEngine";
import { openOutputWindow } from "./outputWindows";
import { remainingSeconds, timerColour, timerState } from "./timerReadout";
import { formatClock } from "../lib/formatClock";
import { initialTimerSnapshot, type TimerSnapshot, type WarningPreference } from "./timerSnapshot";

const T0 = 1_700_000_000_000;

function fakeChannel() {
  const channel = {
    published: [] as TimerSnapshot[],
    handler: undefined as ((payload: unknown) => void) | undefined,
    provider: undefined as (() => unknown) | undefined,
    start: vi.fn(),
    addWindowPeer: vi.fn(),
    publish: (state: unknown) => channel.published.push(state as TimerSnapshot),
    onState: (handler: (payload: unknown) => void) => (channel.handler = handler),
    onRequest: (provider: () => unknown) => (channel.provider = provider),
  };
  return channel;
}

// An engine on a clock that moves only when the test says so.
function setup(overrides: Partial<TimerEngineDeps> = {}) {
  let now = T0;
  const channel = fakeChannel();
  const log = vi.fn();
  const engine = createTimerEngine({
    channel,
    now: () => now,
    random: () => 0.5,
    log,
    schedule: (task, delayMs) => void setTimeout(task, delayMs),
    isDesktopHost: () => false,
    openOutputWindow,
    ...overrides,
  });
  const read = () => {
    const snapshot = engine.getSnapshot();
    return {
      snapshot,
      remaining: remainingSeconds(snapshot, now),
      state: timerState(snapshot, now),
    };
  };
  const entries = () =>
    log.mock.calls.map(([category, action, detail]) => `${category}|${action}|${detail}`);
  return {
    engine,
    actions: engine.actions,
    channel,
    entries,
    read,
    advance: (seconds: number) => (now += seconds * 1000),
    setNow: (ms: number) => (now = ms),
  };
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.useRealTimers();
  window.location.hash = "";
});

describe("setting and starting", () => {
  it.each([
    [0.4, 1],
    [90.5, 91],
    [90.49, 90],
    [-20, 1],
    [undefined, 1200],
    [NaN, 1200],
    [Infinity, 1200],
  ])("start(%s) runs %d seconds", (seconds, duration) => {
    const { actions, read, entries } = setup();
    actions.start(seconds);
    const { snapshot, state } = read();
    expect(snapshot).toMatchObject({
      originalDuration: duration,
      storedRemaining: duration,
      endsAt: T0 + duration * 1000,
      startedAt: T0,
      pausedAt: null,
      live: true,
      displayMode: "timer",
    });
    expect(snapshot.sessionId).toMatch(/^dv-[0-9a-z]+-[0-9a-z]{6}$/);
    expect(state).toBe("running");
    expect(entries()).toEqual([`timer|Timer started|${formatClock(duration)} countdown started.`]);
  });

  it.each([
    [0, 1],
    [2.5, 3],
    [600, 600],
    [NaN, 30],
  ])(
    "setDuration(%s) after a 30-second run sets an idle %d-second timer and logs nothing",
    (seconds, duration) => {
      const { actions, read, entries } = setup();
      actions.start(30);
      actions.showMessage("WRAP UP");
      actions.setDuration(seconds);
      expect(read().snapshot).toMatchObject({
        originalDuration: duration,
        storedRemaining: duration,
        endsAt: null,
        startedAt: null,
        live: false,
        displayMode: "timer",
        message: "WRAP UP",
      });
      expect(entries()).toHaveLength(1);
    },
  );

  it("starts a new run with a new session id when already running", () => {
    const { actions, read, advance } = setup();
    actions.start(60);
    const first = read().snapshot.sessionId;
    advance(1);
    actions.start(120);
    expect(read().snapshot.sessionId).not.toBe(first);
    expect(read().remaining).toBe(120);
  });
});

describe("counting on the clock", () => {
  it("pauses, ignores a second pause and resumes with the time that was left", () => {
    const { actions, read, advance, entries } = setup();
    actions.start(600);
    advance(99.6);
    actions.pause();
    expect(read()).toMatchObject({ remaining: 500.4, state: "paused" });
    expect(read().snapshot.pausedAt).toBe(T0 + 99_600);
    const revision = read().snapshot.revision;
    actions.pause();
    advance(50);
    expect(read().snapshot.revision).toBe(revision);
    expect(read().remaining).toBe(500.4);
    actions.resume();
    expect(read().snapshot).toMatchObject({ endsAt: T0 + 149_600 + 500_400, pausedAt: null });
    actions.toggle();
    expect(read().state).toBe("paused");
    actions.toggle();
    expect(read().state).toBe("running");
    expect(entries().slice(0, 3)).toEqual([
      "timer|Timer started|10:00 countdown started.",
      "timer|Timer paused|Paused with 08:20 remaining.",
      "timer|Timer resumed|Resumed with 08:20 remaining.",
    ]);
  });

  it("does nothing and logs nothing for pause, resume or toggle while idle", () => {
    const { actions, read, entries } = setup();
    actions.pause();
    actions.resume();
    actions.toggle();
    expect(read().snapshot).toEqual(initialTimerSnapshot);
    expect(entries()).toEqual([]);
  });

  it("turns to overtime and keeps counting below zero, also across a pause", () => {
    const { actions, read, advance } = setup();
    actions.start(60);
    advance(75.4);
    expect(read().state).toBe("overtime");
    expect(formatClock(read().remaining)).toBe("-00:15");
    actions.pause();
    expect(read().snapshot.storedRemaining).toBeCloseTo(-15.4);
    expect(read().state).toBe("overtime");
    advance(10);
    actions.resume();
    advance(2);
    expect(read().remaining).toBeCloseTo(-17.4);
  });
});

describe("adjust", () => {
  it("takes 30 seconds from a running timer with 20 left: overtime at once", () => {
    const { actions, read, advance, entries } = setup();
    actions.start(60);
    advance(40);
    actions.adjust(-30);
    expect(read().state).toBe("overtime");
    expect(timerColour(read().snapshot, T0 + 40_000)).toBe("red");
    expect(formatClock(read().remaining)).toBe("-00:10");
    expect(entries().at(-1)).toBe("timer|Time adjusted|00:30 removed.");
  });

  it("changes only the stored time of an idle timer; start without a length runs the set length", () => {
    const { actions, read } = setup();
    actions.adjust(30);
    expect(read().snapshot).toMatchObject({
      storedRemaining: 1230,
      originalDuration: 1200,
      live: false,
    });
    expect(read().state).toBe("idle");
    actions.start();
    expect(read().remaining).toBe(1200);
  });

  it("moves a paused timer out of overtime", () => {
    const { actions, read, advance } = setup();
    actions.start(60);
    advance(70);
    actions.pause();
    actions.adjust(90.5);
    expect(read()).toMatchObject({ remaining: 80.5, state: "paused" });
  });

  it.each([
    [90.5, "01:30 added."],
    [0, "00:00 added."],
    [-3725, "1:02:05 removed."],
  ])("logs adjust(%s) as %s", (seconds, detail) => {
    const { actions, entries } = setup();
    actions.adjust(seconds);
    expect(entries()).toEqual([`timer|Time adjusted|${detail}`]);
  });

  it.each([NaN, Infinity, -Infinity])("ignores adjust(%s)", (seconds) => {
    const { actions, read, entries } = setup();
    actions.start(60);
    const before = read().snapshot;
    actions.adjust(seconds);
    expect(read().snapshot).toBe(before);
    expect(entries()).toHaveLength(1);
  });
});

describe("ending, messages and commits", () => {
  it.each([
    ["shutdown", []],
    ["reset", ["timer|Timer reset|Returned to 05:00."]],
    ["end", ["timer|Timer ended|The active timer was ended."]],
  ] as const)("%s returns to an idle timer of the set length", (action, logged) => {
    const { actions, read, advance, entries } = setup();
    actions.start(300);
    actions.showMessage("PLEASE FINISH");
    advance(100);
    actions.pause();
    actions[action]();
    expect(read().snapshot).toMatchObject({
      originalDuration: 300,
      storedRemaining: 300,
      endsAt: null,
      startedAt: null,
      pausedAt: null,
      live: false,
      message: "",
      displayMode: "timer",
    });
    expect(entries().slice(2)).toEqual(logged);
  });

  it.each([
    ["setMessage", "Hello", "Hello", "timer"],
    ["showMessage", "Hello", "Hello", "message"],
    ["clearMessage", undefined, "", "timer"],
  ] as const)(
    "%s sets the message and display mode without logging",
    (action, text, message, displayMode) => {
      const { actions, read, entries } = setup();
      actions.showMessage("before");
      actions[action](text as string);
      expect(read().snapshot).toMatchObject({ message, displayMode });
      expect(entries()).toEqual([]);
    },
  );

  it("raises the revision and keeps the change time strictly increasing, publishing every change", () => {
    const { actions, read, setNow, channel } = setup();
    actions.setMessage("a");
    actions.setMessage("b");
    setNow(T0 - 5000);
    actions.setMessage("c");
    expect(read().snapshot).toMatchObject({ revision: 3, updatedAt: T0 + 2 });
    expect(channel.published.map((s) => [s.revision, s.updatedAt, s.message])).toEqual([
      [1, T0, "a"],
      [2, T0 + 1, "b"],
      [3, T0 + 2, "c"],
    ]);
  });
});

describe("warning thresholds from the settings", () => {
  it.each([
    [
      "custom",
      { mode: "custom", amberAt: 300, blinkAt: 120 },
      { warningMode: "custom", customAmberAt: 300, customBlinkAt: 120 },
    ],
    [
      "custom with blink 0",
      { mode: "custom", amberAt: 300, blinkAt: 0 },
      { warningMode: "automatic", customAmberAt: null, customBlinkAt: null },
    ],
    [
      "custom with NaN",
      { mode: "custom", amberAt: NaN, blinkAt: 60 },
      { warningMode: "automatic", customAmberAt: null, customBlinkAt: null },
    ],
    [
      "automatic",
      { mode: "automatic" },
      { warningMode: "automatic", customAmberAt: null, customBlinkAt: null },
    ],
  ] as const)("copies %s at start and setDuration only", (_name, preference, fields) => {
    const { engine, actions, read } = setup();
    let current: WarningPreference = preference as WarningPreference;
    engine.setWarningProvider(() => current);
    actions.start(600);
    expect(read().snapshot).toMatchObject(fields);
    current = { mode: "custom", amberAt: 50, blinkAt: 20 };
    actions.pause();
    actions.adjust(5);
    expect(read().snapshot).toMatchObject(fields);
    actions.setDuration(60);
    expect(read().snapshot).toMatchObject({
      warningMode: "custom",
      customAmberAt: 50,
      customBlinkAt: 20,
    });
  });

  it("counts no provider as automatic", () => {
    const { actions, read } = setup();
    actions.start(600);
    expect(read().snapshot.warningMode).toBe("automatic");
  });
});

describe("starting in a window", () => {
  const snapshot = (fields: Partial<TimerSnapshot>) => ({
    ...initialTimerSnapshot,
    sessionId: "dv-run",
    ...fields,
  });

  it("takes the newer of the display address and storage, then asks the other windows", () => {
    // A display this program opened.
    Object.defineProperty(window, "opener", {
      value: { location: { origin: window.location.origin } },
      configurable: true,
      writable: true,
    });
    onTestFinished(() => void (window.opener = null));
    window.location.hash =
      "#dv=" + encodeURIComponent(JSON.stringify(snapshot({ revision: 5, updatedAt: T0 + 5 })));
    localStorage.setItem(
      TIMER_STORAGE_KEY,
      JSON.stringify(snapshot({ revision: 7, updatedAt: T0 + 7 })),
    );
    const { engine, channel, read } = setup();
    const listener = vi.fn();
    engine.subscribe(listener);
    engine.ensureStarted();
    engine.ensureStarted();
    expect(read().snapshot.revision).toBe(7);
    expect(channel.start).toHaveBeenCalledTimes(1);
    expect(listener).toHaveBeenCalled();
    expect(channel.published).toEqual([]);
  });

  it.each([
    ["a damaged address", "#dv=%7Bnot-json", "{oops"],
    ["a foreign fragment", "#section", ""],
  ])("ignores %s and storage that is not JSON", (_name, hash, stored) => {
    window.location.hash = hash;
    localStorage.setItem(TIMER_STORAGE_KEY, stored);
    const { engine, read } = setup();
    expect(() => engine.ensureStarted()).not.toThrow();
    expect(read().snapshot).toEqual(initialTimerSnapshot);
  });

  it("drops a copy whose message is not text, from storage or from the channel", () => {
    const bad = { ...snapshot({ revision: 9, updatedAt: T0 + 9 }), message: { text: "WRAP UP" } };
    localStorage.setItem(TIMER_STORAGE_KEY, JSON.stringify(bad));
    const { engine, channel, read } = setup();
    const listener = vi.fn();
    engine.ensureStarted();
    engine.subscribe(listener);
    expect(read().snapshot).toEqual(initialTimerSnapshot);

    channel.handler?.(snapshot({ revision: 2, updatedAt: T0, message: "WRAP UP" }));
    channel.handler?.({ ...bad, revision: 3, updatedAt: T0 + 1 });
    expect(read().snapshot).toMatchObject({ revision: 2, message: "WRAP UP" });
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("answers requests only once its timer was changed, and never republishes what it takes", () => {
    const { engine, channel, actions } = setup();
    engine.ensureStarted();
    expect(channel.provider?.()).toBeNull();
    channel.handler?.(snapshot({ revision: 2, updatedAt: T0 }));
    expect(channel.published).toEqual([]);
    expect(channel.provider?.()).toMatchObject({ revision: 2 });
    actions.start(60);
    expect(channel.provider?.()).toMatchObject({ revision: 3, live: true });
  });
});

describe("openDisplay", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout"] }));

  it("opens a browser window with the snapshot in its address and republishes twice", async () => {
    const display = { closed: false } as Window;
    const open = vi.spyOn(window, "open").mockReturnValue(display);
    const { engine, actions, channel } = setup();
    actions.start(600);
    const opened = await engine.openDisplay("/display?output=stage-display");
    const held = engine.getSnapshot();
    expect(opened).toBe(display);
    expect(open).toHaveBeenCalledWith(
      "/display?output=stage-display#dv=" + encodeURIComponent(JSON.stringify(held)),
      "koravent-display",
      "noopener=no",
    );
    expect(channel.addWindowPeer).toHaveBeenCalledWith(display);
    const publishedBefore = channel.published.length;
    actions.pause();
    vi.advanceTimersByTime(600);
    expect(channel.published.slice(publishedBefore + 1)).toEqual([engine.getSnapshot()]);
    vi.advanceTimersByTime(900);
    expect(channel.published.length).toBe(publishedBefore + 3);
  });

  it("gives null and republishes nothing when the browser refuses the window", async () => {
    vi.spyOn(window, "open").mockReturnValue(null);
    const { engine, channel } = setup();
    await expect(engine.openDisplay()).resolves.toBeNull();
    vi.advanceTimersByTime(2000);
    expect(channel.published).toEqual([]);
    expect(channel.addWindowPeer).not.toHaveBeenCalled();
  });

  it("in the desktop program passes the output window's refusal on as text", async () => {
    const open = vi.spyOn(window, "open");
    const refusal = "Assigned monitor is not currently available: monitor-1920-0";
    const { engine, channel } = setup({
      isDesktopHost: () => true,
      openOutputWindow: () => Promise.reject(refusal),
    });
    await expect(engine.openDisplay("/display", "monitor-1920-0")).rejects.toBe(refusal);
    vi.advanceTimersByTime(2000);
    expect(open).not.toHaveBeenCalled();
    expect(channel.published).toEqual([]);
  });

  it("in the desktop program opens the output window for the output and republishes", async () => {
    const openWindow = vi.fn(async () => ({ label: "koravent-output-hall" }));
    const { engine, channel } = setup({
      isDesktopHost: () => true,
      openOutputWindow: openWindow,
    });
    await expect(
      engine.openDisplay("/display?output=Hall", "monitor-1920-0", "Hall"),
    ).resolves.toEqual({
      label: "koravent-output-hall",
    });
    expect(openWindow).toHaveBeenCalledWith(
      expect.stringMatching(/^\/display\?output=Hall#dv=%7B/),
      "monitor-1920-0",
      "Hall",
    );
    vi.advanceTimersByTime(1500);
    expect(channel.published).toHaveLength(2);
  });
});

describe("two windows over the real channel", () => {
  const settle = () => new Promise((resolve) => setTimeout(resolve, 15));

  function windowEngine() {
    const channel = createStateChannel(TIMER_CHANNEL, TIMER_STORAGE_KEY);
    let now = T0;
    const engine = createTimerEngine({
      channel,
      now: () => now,
      random: Math.random,
      log: () => {},
      schedule: () => {},
      isDesktopHost: () => false,
      openOutputWindow,
    });
    return { engine, channel, advance: (ms: number) => (now += ms) };
  }

  it("replicates actions, and a window that opens later gets the running timer from the others", async () => {
    const main = windowEngine();
    const display = windowEngine();
    try {
      main.engine.ensureStarted();
      main.engine.actions.start(600);
      display.engine.ensureStarted();
      await settle();
      expect(display.engine.getSnapshot()).toEqual(main.engine.getSnapshot());

      main.advance(1000);
      main.engine.actions.pause();
      main.engine.actions.adjust(-30);
      await settle();
      expect(display.engine.getSnapshot()).toEqual(main.engine.getSnapshot());

      localStorage.clear();
      const late = windowEngine();
      late.engine.ensureStarted();
      await settle();
      expect(late.engine.getSnapshot()).toEqual(main.engine.getSnapshot());
      late.channel.stop();
    } finally {
      main.channel.stop();
      display.channel.stop();
    }
  });
});
