import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const T0 = new Date("2026-03-08T09:55:00").getTime();
const at = (clock: string) => new Date(`2026-03-08T${clock}`).getTime();

// A newly opened window: every store of the page fresh, over the same local storage.
async function openWindow() {
  vi.resetModules();
  const [live, programmes, timer, reports, activity, pace] = await Promise.all([
    import("./liveSessionStore"),
    import("./programmeStore"),
    import("./timerStore"),
    import("./serviceReports"),
    import("./activityLog"),
    import("../lib/eventPace"),
  ]);
  return { ...live, ...programmes, ...timer, ...reports, ...activity, ...pace };
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  vi.useFakeTimers({ now: T0 });
});
afterEach(() => vi.useRealTimers());

describe("a whole programme", () => {
  it("runs from launch to its service report", async () => {
    const w = await openWindow();
    const programme = w.programmeStore.create({
      name: "Sunday Service",
      date: "2026-03-08",
      startTime: "10:00",
      items: [
        { title: "Welcome", durationSeconds: 300, pacePolicy: "protected" },
        { title: "Worship", durationSeconds: 1200 },
        { title: "Video", durationSeconds: 180, pacePolicy: "optional" },
        { title: "Sermon", durationSeconds: 1800, pacePolicy: "protected" },
        { title: "Blessing", durationSeconds: 120, pacePolicy: "protected" },
      ],
    });
    const { result } = renderHook(() => ({
      session: w.useActiveLiveSession(),
      reports: w.useServiceReports(),
    }));

    act(() => void w.liveSessionStore.launch(programme));
    expect(result.current.session?.currentItemId).toBeNull();

    vi.setSystemTime(at("10:00:00"));
    act(() => void w.liveSessionStore.startFirstItem());
    // Welcome runs eight minutes over its five.
    vi.setSystemTime(at("10:13:00"));
    act(() => w.liveSessionStore.nextItem());
    act(() => w.liveSessionStore.adjust(-300));

    const session = result.current.session!;
    const remaining = w.remainingSeconds(w.getTimerSnapshot(), Date.now());
    const worship = session.items[1]!;
    const projection = w.projectSession(
      session,
      worship.adjustedDuration - remaining,
      remaining,
      Date.now(),
    );
    expect(w.paceLabel(projection.varianceSeconds).label).toBe("8 MIN BEHIND");
    const plan = w.buildRecoveryPlan(session, w.projectedDelaySeconds(projection));
    expect(plan.changes.map((change) => [change.title, change.action])).toEqual([
      ["Video", "skip"],
    ]);
    act(() => void w.liveSessionStore.applyRecovery(plan.changes));

    vi.setSystemTime(at("10:28:00"));
    act(() => w.liveSessionStore.nextItem());
    expect(w.currentItem(result.current.session!)?.title).toBe("Sermon");
    vi.setSystemTime(at("10:58:00"));
    act(() => w.liveSessionStore.nextItem());
    vi.setSystemTime(at("11:00:00"));
    act(() => w.liveSessionStore.endProgramme());

    expect(result.current.session).toBeNull();
    expect(w.getLiveSession()?.status).toBe("completed");
    expect(w.getProgramme(programme.id)?.status).toBe("completed");
    expect(w.getTimerSnapshot()).toMatchObject({ live: false, message: "" });
    expect(result.current.reports).toHaveLength(1);
    expect(result.current.reports[0]).toMatchObject({
      programmeName: "Sunday Service",
      scheduledStart: at("10:00:00"),
      actualStart: at("10:00:00"),
      actualEnd: at("11:00:00"),
      items: [
        {
          title: "Welcome",
          plannedSeconds: 300,
          allocatedSeconds: 300,
          actualSeconds: 780,
          status: "completed",
        },
        {
          title: "Worship",
          plannedSeconds: 1200,
          allocatedSeconds: 900,
          actualSeconds: 900,
          status: "completed",
        },
        {
          title: "Video",
          plannedSeconds: 180,
          allocatedSeconds: 0,
          actualSeconds: null,
          status: "skipped",
        },
        {
          title: "Sermon",
          plannedSeconds: 1800,
          allocatedSeconds: 1800,
          actualSeconds: 1800,
          status: "completed",
        },
        {
          title: "Blessing",
          plannedSeconds: 120,
          allocatedSeconds: 120,
          actualSeconds: 120,
          status: "completed",
        },
      ],
    });
    expect(
      w
        .getActivityLog()
        .filter((entry) => entry.category === "programme")
        .map((entry) => entry.action),
    ).toEqual([
      "Programme launched",
      "Programme started",
      "Moved to next item",
      "Event Pace plan approved",
      "Moved to next item",
      "Moved to next item",
      "Programme ended",
    ]);
  });
});

describe("resumeSession after the window reloads", () => {
  async function runningTalk() {
    const w = await openWindow();
    const programme = w.programmeStore.create({ items: [{ title: "Talk", durationSeconds: 600 }] });
    w.liveSessionStore.launch(programme);
    w.liveSessionStore.startFirstItem();
    w.liveSessionStore.adjust(120);
    vi.advanceTimersByTime(100_000);
    return w;
  }

  it("keeps the countdown the timer still holds", async () => {
    const before = (await runningTalk()).getTimerSnapshot().sessionId;
    const w = await openWindow();
    w.ensureTimerStarted();
    w.liveSessionStore.resumeSession();
    expect(w.getTimerSnapshot().sessionId).toBe(before);
    expect(w.remainingSeconds(w.getTimerSnapshot(), Date.now())).toBe(620);
  });

  it("starts the item's allocation again when the timer was ended", async () => {
    (await runningTalk()).timerStore.end();
    const w = await openWindow();
    w.ensureTimerStarted();
    w.liveSessionStore.resumeSession();
    expect(w.getTimerSnapshot()).toMatchObject({ live: true, storedRemaining: 720 });
  });
});

// A reload onto a page that does not show the timer (the programme list with the sidebar
// collapsed): the engine is the first to touch the timer in the new window.
describe("a window where no page has shown the timer yet", () => {
  type Window = Awaited<ReturnType<typeof openWindow>>;

  async function reloadWithTalkAt100SecondsLeft(): Promise<Window> {
    const before = await openWindow();
    const programme = before.programmeStore.create({
      items: [{ title: "Talk", durationSeconds: 600 }],
    });
    before.liveSessionStore.launch(programme);
    before.liveSessionStore.startFirstItem();
    vi.advanceTimersByTime(500_000);
    return openWindow();
  }

  it.each([
    ["resuming keeps the countdown", (w: Window) => w.liveSessionStore.resumeSession(), true, 100],
    ["an adjustment moves the countdown", (w: Window) => w.liveSessionStore.adjust(-60), true, 40],
    ["ending returns to the item's length", (w: Window) => w.liveSessionStore.endProgramme(), false, 600],
  ])("%s", async (_case, act, live, left) => {
    const w = await reloadWithTalkAt100SecondsLeft();
    act(w);
    const snapshot = w.getTimerSnapshot();
    expect(snapshot.live).toBe(live);
    expect(w.remainingSeconds(snapshot, Date.now())).toBe(left);
  });
});
