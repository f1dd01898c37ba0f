import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const T0 = 1_700_000_000_000;

// Each test gets the window's stores fresh, as a newly opened window would.
async function freshTimerStore() {
  vi.resetModules();
  return import("./timerStore");
}

// A counting timer in storage, as another window left it.
function storeCountingTimer(endsAt: number) {
  localStorage.setItem(
    "koravent.timer.v1",
    JSON.stringify({ sessionId: "dv-x", revision: 3, updatedAt: T0, live: true, endsAt }),
  );
}

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ now: T0 });
});
// Unmounted while the fake clock still holds their timers: a hook left mounted would follow the
// next test's store over the state channel and wait on real timers after the run.
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("timer hooks", () => {
  it("start the engine after the first render and take the stored timer", async () => {
    storeCountingTimer(T0 + 90_000);
    const { useTimerSnapshot } = await freshTimerStore();
    const { result } = renderHook(() => useTimerSnapshot());
    expect(result.current.revision).toBe(3);
  });

  it("refresh every 100 ms while counting and not at all while paused", async () => {
    const { useTimer, timerStore } = await freshTimerStore();
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useTimer();
    });
    act(() => timerStore.start(600));
    expect(result.current).toMatchObject({ state: "running", remaining: 600, colour: "green" });

    const before = renders;
    for (let tick = 0; tick < 10; tick += 1) act(() => vi.advanceTimersByTime(100));
    // Ten refreshes, and the turn from 10:00 to 09:59 just after the start.
    expect(renders - before).toBe(11);
    expect(result.current.remaining).toBe(599);

    act(() => timerStore.pause());
    const paused = renders;
    for (let tick = 0; tick < 10; tick += 1) act(() => vi.advanceTimersByTime(100));
    expect(renders).toBe(paused);
    expect(result.current).toMatchObject({ state: "paused", remaining: 599 });
  });

  it("refresh right after each turn of the shown seconds, and leave nothing waiting when still", async () => {
    // Taken from storage mid-run, so the turns fall between the 100 ms refreshes.
    storeCountingTimer(T0 + 90_450);
    const { useTimer, formatClock, timerStore } = await freshTimerStore();
    const drawn: [number, string][] = [];
    const { unmount } = renderHook(() => {
      const view = useTimer();
      drawn.push([Date.now() - T0, formatClock(view.remaining)]);
      return view;
    });
    for (let step = 0; step < 40 && Date.now() < T0 + 1_500; step += 1)
      act(() => void vi.advanceTimersToNextTimer());
    const later = drawn.filter(([ms]) => ms > 0);
    expect(later.map(([ms]) => ms)).toEqual([
      100, 200, 300, 400, 451, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1451, 1500,
    ]);
    // Each new second is drawn at its turn, not at the next 100 ms refresh.
    expect(later.slice(3, 5)).toEqual([
      [400, "01:30"],
      [451, "01:29"],
    ]);
    expect(later.slice(-3, -1)).toEqual([
      [1400, "01:29"],
      [1451, "01:28"],
    ]);

    // Paused or idle, nothing waits to redraw; counting again, the refreshes come back.
    act(() => timerStore.pause());
    expect(vi.getTimerCount()).toBe(0);
    act(() => timerStore.resume());
    expect(vi.getTimerCount()).toBeGreaterThan(0);
    act(() => timerStore.end());
    expect(vi.getTimerCount()).toBe(0);
    act(() => timerStore.start(90));
    expect(vi.getTimerCount()).toBeGreaterThan(0);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("logs timer actions to the activity log", async () => {
    const { timerStore } = await freshTimerStore();
    timerStore.start(90);
    const stored = JSON.parse(localStorage.getItem("koravent.activity.v1") ?? "[]");
    expect(stored).toMatchObject([
      { category: "timer", action: "Timer started", detail: "01:30 countdown started." },
    ]);
  });
});
