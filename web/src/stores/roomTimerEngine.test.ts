import { beforeEach, describe, expect, it } from "vitest";
import { createRoomTimerEngine } from "./roomTimerEngine";
import { roomRemainingSeconds, roomTimerState } from "./roomTimerReadout";
import { ROOM_TIMERS_STORAGE_KEY, type TimerRoomsState } from "./roomTimerTypes";

const T0 = 1_700_000_000_000;

// Windows joined by an in-memory channel that holds every published state until the test
// delivers it, in any order it likes.
function network() {
  const inFlight: { to: string; payload: unknown }[] = [];
  const windows = new Map<string, ReturnType<typeof openWindow>>();

  function openWindow(name: string, startAt = T0) {
    let now = startAt;
    let ids = 0;
    let take: (payload: unknown) => void = () => {};
    let provide: () => unknown = () => null;
    const engine = createRoomTimerEngine({
      channel: {
        start: () => {},
        publish: (state) => {
          for (const other of windows.keys()) {
            if (other !== name) inFlight.push({ to: other, payload: state });
          }
        },
        onState: (handler) => (take = handler),
        onRequest: (provider) => (provide = provider),
      },
      now: () => now,
      newRoomId: () => `${name}-room-${++ids}`,
    });
    engine.ensureStarted();
    const handle = {
      engine,
      actions: engine.actions,
      state: () => engine.getState(),
      receive: (payload: unknown) => take(payload),
      answer: () => provide(),
      setNow: (ms: number) => (now = ms),
      advance: (ms: number) => (now += ms),
      now: () => now,
    };
    windows.set(name, handle);
    return handle;
  }

  // Delivers the states in flight, newest first when `reversed`.
  function deliver(reversed = false) {
    const batch = inFlight.splice(0);
    if (reversed) batch.reverse();
    for (const { to, payload } of batch) windows.get(to)!.receive(payload);
  }

  return { openWindow, deliver };
}

const names = (state: TimerRoomsState) => state.rooms.map((room) => room.name);
const storedRoom = (fields: Record<string, unknown> = {}) => ({
  id: "r1",
  name: "Hall",
  createdAt: T0,
  timer: { durationSeconds: 600, storedRemaining: 600, endsAt: null, started: false },
  ...fields,
});

beforeEach(() => localStorage.clear());

describe("room timer operations", () => {
  // Each row starts from one room "A" of 300 s created at T0, then acts at the given clock.
  it.each([
    {
      name: "setDuration 0 gives one second",
      act: (a: Actions, id: string) => a.setDuration(id, 0),
      timer: { durationSeconds: 1, storedRemaining: 1, endsAt: null, started: false },
    },
    {
      name: "setDuration 100000 gives a day",
      act: (a: Actions, id: string) => a.setDuration(id, 100000),
      timer: { durationSeconds: 86400, storedRemaining: 86400, endsAt: null, started: false },
    },
    {
      name: "setDuration stops and resets a running room",
      act: (a: Actions, id: string) => (a.start(id), a.setDuration(id, 599.6)),
      timer: { durationSeconds: 600, storedRemaining: 600, endsAt: null, started: false },
    },
    {
      name: "start runs from the length",
      act: (a: Actions, id: string) => a.start(id),
      timer: { durationSeconds: 300, storedRemaining: 300, endsAt: T0 + 300_000, started: true },
    },
    {
      name: "adjust 5000 on a paused room adds an hour",
      act: (a: Actions, id: string) => (a.start(id), a.pause(id), a.adjust(id, 5000)),
      timer: { durationSeconds: 300, storedRemaining: 3900, endsAt: null, started: true },
    },
    {
      name: "adjust 5000 on a running room moves the end by an hour",
      act: (a: Actions, id: string) => (a.start(id), a.adjust(id, 5000)),
      timer: { durationSeconds: 300, storedRemaining: 300, endsAt: T0 + 3_900_000, started: true },
    },
    {
      name: "adjust stops at -86,400 seconds",
      act: (a: Actions, id: string) => (a.adjust(id, -3600), a.adjust(id, -3600)),
      timer: { durationSeconds: 300, storedRemaining: -6900, endsAt: null, started: false },
    },
    {
      name: "reset returns a started room to ready",
      act: (a: Actions, id: string) => (a.start(id), a.adjust(id, 60), a.reset(id)),
      timer: { durationSeconds: 300, storedRemaining: 300, endsAt: null, started: false },
    },
  ])("$name", ({ act, timer }) => {
    const a = network().openWindow("a");
    const id = a.actions.create("A")!;
    act(a.actions, id);
    expect(a.state().rooms[0]!.timer).toEqual(timer);
  });

  it("keeps a paused room at -86,000 s from going below -86,400", () => {
    localStorage.setItem(
      ROOM_TIMERS_STORAGE_KEY,
      JSON.stringify({
        revision: 3,
        updatedAt: T0,
        rooms: [
          storedRoom({
            timer: { durationSeconds: 60, storedRemaining: -86000, endsAt: null, started: true },
          }),
        ],
      }),
    );
    const a = network().openWindow("a");
    a.actions.adjust("r1", -3600);
    expect(a.state().rooms[0]!.timer.storedRemaining).toBe(-86400);
  });

  it("refuses a ninth room and empty names, and cuts long names", () => {
    const a = network().openWindow("a");
    expect(a.actions.create("   ")).toBeNull();
    expect(a.actions.create(`  ${"x".repeat(50)}  `)).not.toBeNull();
    expect(a.state().rooms[0]!.name).toBe("x".repeat(40));
    for (let index = 2; index <= 8; index += 1)
      expect(a.actions.create(`R${index}`)).not.toBeNull();
    const revision = a.state().revision;
    expect(a.actions.create("Ninth")).toBeNull();
    expect(a.state()).toMatchObject({ revision, rooms: { length: 8 } });
  });

  it("renames trimmed and ignores an empty name", () => {
    const a = network().openWindow("a");
    const id = a.actions.create("Hall")!;
    a.actions.rename(id, "  Chapel ");
    a.actions.rename(id, "   ");
    expect(names(a.state())).toEqual(["Chapel"]);
  });

  it("follows a room through overtime, paused overtime and resuming in overtime", () => {
    const a = network().openWindow("a");
    const id = a.actions.create("A")!;
    const read = () => {
      const timer = a.state().rooms[0]!.timer;
      return [roomTimerState(timer, a.now()), roomRemainingSeconds(timer, a.now())];
    };
    expect(read()).toEqual(["ready", 300]);
    a.actions.start(id);
    a.advance(100_000);
    expect(read()).toEqual(["running", 200]);
    a.actions.pause(id);
    a.advance(500_000);
    expect(read()).toEqual(["paused", 200]);
    a.actions.start(id);
    a.advance(210_000);
    expect(read()).toEqual(["overtime", -10]);
    a.actions.pause(id);
    expect(read()).toEqual(["overtime", -10]);
    a.actions.start(id);
    a.advance(5_000);
    expect(read()).toEqual(["overtime", -15]);
    // Starting a running room only recomputes the same end instant.
    const endsAt = a.state().rooms[0]!.timer.endsAt;
    a.actions.start(id);
    expect(a.state().rooms[0]!.timer.endsAt).toBe(endsAt);
  });

  it("commits a new revision for an unknown id and nothing for seconds that are not finite", () => {
    const a = network().openWindow("a");
    const id = a.actions.create("A")!;
    const before = a.state();
    a.actions.pause("missing");
    expect(a.state()).toEqual({ ...before, revision: 2, updatedAt: T0 + 1 });
    const held = a.state();
    for (const seconds of [NaN, Infinity, -Infinity]) {
      a.actions.setDuration(id, seconds);
      a.actions.adjust(id, seconds);
    }
    expect(a.state()).toBe(held);
    a.actions.remove(id);
    expect(a.state().rooms).toEqual([]);
  });
});

type Actions = ReturnType<ReturnType<typeof network>["openWindow"]>["actions"];

describe("loading stored rooms", () => {
  it("keeps the first eight, drops malformed rooms and mends the rest", () => {
    const rooms = [
      storedRoom({ id: "named", name: "  " }),
      storedRoom({ id: "no-name", name: undefined }),
      storedRoom({ id: "no-timer", timer: undefined }),
      storedRoom({
        id: "zero",
        createdAt: "yesterday",
        timer: { durationSeconds: 0, storedRemaining: "x", endsAt: "soon", started: 1 },
      }),
      storedRoom({
        id: "i".repeat(90),
        timer: { durationSeconds: 90.6, storedRemaining: 1e9, endsAt: T0, started: true },
      }),
      ...Array.from({ length: 5 }, (_, index) => storedRoom({ id: `more-${index}` })),
    ];
    localStorage.setItem(
      ROOM_TIMERS_STORAGE_KEY,
      JSON.stringify({ revision: 7, updatedAt: T0 - 10, rooms }),
    );
    const a = network().openWindow("a", T0);
    const state = a.state();
    expect(state.revision).toBe(7);
    expect(state.rooms.map((room) => room.id)).toEqual([
      "named",
      "zero",
      "i".repeat(80),
      "more-0",
      "more-1",
      "more-2",
    ]);
    expect(state.rooms[0]!.name).toBe("Timer room");
    expect(state.rooms[1]).toEqual({
      id: "zero",
      name: "Hall",
      createdAt: T0,
      timer: { durationSeconds: 300, storedRemaining: 300, endsAt: null, started: false },
    });
    expect(state.rooms[2]!.timer).toEqual({
      durationSeconds: 91,
      storedRemaining: 86400,
      endsAt: T0,
      started: true,
    });
  });

  it.each([
    ["not JSON", "{"],
    ["no rooms array", JSON.stringify({ revision: 4, updatedAt: T0, rooms: "none" })],
  ])("ignores storage with %s", (_name, stored) => {
    localStorage.setItem(ROOM_TIMERS_STORAGE_KEY, stored);
    expect(network().openWindow("a").state()).toEqual({ revision: 0, updatedAt: 0, rooms: [] });
  });

  it("answers a request even before any change", () => {
    const a = network().openWindow("a");
    expect(a.answer()).toEqual({ revision: 0, updatedAt: 0, rooms: [] });
  });
});

describe("ordering between windows", () => {
  // Each row acts in windows a and b and names the rooms each must end with.
  it.each([
    {
      name: "two changes in one millisecond, the older delivered last",
      run(net: Net, a: Win, b: Win) {
        const id = a.actions.create("First")!;
        a.actions.rename(id, "Second");
        net.deliver(true);
        return [a, b];
      },
      rooms: [["Second"], ["Second"]],
    },
    {
      name: "a change after the clock stepped back five seconds",
      run(net: Net, a: Win, b: Win) {
        const id = a.actions.create("Before")!;
        net.deliver();
        a.advance(-5000);
        a.actions.rename(id, "After");
        net.deliver();
        return [a, b];
      },
      rooms: [["After"], ["After"]],
    },
    {
      name: "an equal update time from another window",
      run(_net: Net, a: Win, b: Win) {
        a.actions.create("Mine");
        b.receive({ ...a.state(), rooms: [storedRoom({ name: "Theirs" })] });
        return [a, b];
      },
      rooms: [["Mine"], ["Theirs"]],
    },
    {
      name: "an earlier update time",
      run(_net: Net, a: Win, b: Win) {
        b.actions.create("Mine");
        b.receive({ revision: 9, updatedAt: T0 - 1, rooms: [storedRoom({ name: "Old" })] });
        return [a, b];
      },
      rooms: [[], ["Mine"]],
    },
    {
      name: "an update time that is not a number counts as 0",
      run(_net: Net, a: Win, b: Win) {
        a.actions.create("Mine");
        const odd = { revision: "x", updatedAt: "x", rooms: [storedRoom({ name: "Odd" })] };
        a.receive(odd);
        b.receive(odd);
        const bOdd = { ...b.state() };
        // Held at 0, so any real state that follows still wins.
        b.receive({ revision: 1, updatedAt: T0 - 50_000, rooms: [storedRoom({ name: "Real" })] });
        expect(bOdd).toMatchObject({ revision: 0, updatedAt: 0 });
        return [a, b];
      },
      rooms: [["Mine"], ["Real"]],
    },
  ])("$name", ({ run, rooms }) => {
    const net = network();
    const a = net.openWindow("a");
    const b = net.openWindow("b");
    const [first, second] = run(net, a, b);
    expect([names(first!.state()), names(second!.state())]).toEqual(rooms);
  });
});

type Net = ReturnType<typeof network>;
type Win = ReturnType<Net["openWindow"]>;
