import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { storeRunningTimer } from "../../test/timer";

const T0 = new Date("2026-03-08T09:55:00").getTime();

// A reload onto the builder: nothing on the page has shown the timer before the button is
// pressed, and a quick timer is still running with 100 seconds left.
async function reloadedBuilder() {
  storeRunningTimer(T0, 600, 100);
  vi.resetModules();
  const [launch, programmes, timer, live] = await Promise.all([
    import("./launchProgramme"),
    import("../../stores/programmeStore"),
    import("../../stores/timerStore"),
    import("../../stores/liveSessionStore"),
  ]);
  const programme = programmes.programmeStore.create({
    name: "Sunday Service",
    items: [{ title: "Welcome", durationSeconds: 300 }],
  });
  return { ...launch, ...timer, ...live, programme };
}

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ now: T0 });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const answerConfirm = (yes: boolean) => {
  const confirm = vi.fn((_message?: string) => yes);
  vi.stubGlobal("confirm", confirm);
  return confirm;
};

describe("Launch Programme while a quick timer runs", () => {
  it("asks first, and keeps the quick timer when the operator says no", async () => {
    const w = await reloadedBuilder();
    const confirm = answerConfirm(false);
    expect(w.launchProgramme(w.programme)).toBe(false);
    expect(confirm.mock.calls[0]?.[0]).toMatch(/^End Quick Timer and launch programme\?/);
    expect(w.getTimerSnapshot()).toMatchObject({ sessionId: "dv-stored", live: true });
    expect(w.remainingSeconds(w.getTimerSnapshot(), Date.now())).toBe(100);
    expect(w.getActiveLiveSession()).toBeNull();
  });

  it("ends the quick timer and launches when the operator says yes", async () => {
    const w = await reloadedBuilder();
    answerConfirm(true);
    expect(w.launchProgramme(w.programme)).toBe(true);
    expect(w.getTimerSnapshot().live).toBe(false);
    expect(w.getActiveLiveSession()?.programmeName).toBe("Sunday Service");
  });
});
