import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { scheduledStartOf } from "./liveSessionModel";

const on = (date: string, clock: string) => new Date(`${date}T${clock}`).getTime();
const SUNDAY = "2026-03-08";

describe("the scheduled start of a programme", () => {
  it.each([
    // An empty date: the occurrence of the start time nearest to the launch.
    ["", "23:30", "00:10", on("2026-03-07", "23:30")],
    ["", "23:30", "11:29", on("2026-03-07", "23:30")],
    ["", "23:30", "11:30", on(SUNDAY, "23:30")],
    ["", "23:30", "11:31", on(SUNDAY, "23:30")],
    ["", "09:30", "09:00", on(SUNDAY, "09:30")],
    ["", "09:30", "21:29", on(SUNDAY, "09:30")],
    ["", "09:30", "21:30", on("2026-03-09", "09:30")],
    ["", "09:30", "21:31", on("2026-03-09", "09:30")],
    // A date is kept whatever the launch.
    ["2026-03-01", "23:30", "00:10", on("2026-03-01", "23:30")],
    ["", "", "00:10", null],
  ])("date %j at %s launched at %s", (date, startTime, launch, expected) => {
    expect(scheduledStartOf({ date, startTime }, on(SUNDAY, `${launch}:00`))).toBe(expected);
  });
});

type ProgrammeModule = typeof import("./programmeStore");

// Created programmes get today's date; an imported draft has none.
function undated(programmes: ProgrammeModule, id: string) {
  programmes.programmeStore.update(id, { date: "" });
  return programmes.getProgramme(id)!;
}

describe("a dateless programme launched after midnight", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers({ now: on(SUNDAY, "00:10:00") });
  });
  afterEach(() => vi.useRealTimers());

  it("runs 40 minutes behind its 23:30 start, not a day ahead", async () => {
    vi.resetModules();
    const [live, programmes, pace] = await Promise.all([
      import("./liveSessionStore"),
      import("./programmeStore"),
      import("../lib/eventPace"),
    ]);
    const programme = programmes.programmeStore.create({
      name: "Watchnight Service",
      startTime: "23:30",
      items: [{ title: "Vigil", durationSeconds: 3600 }],
    });
    live.liveSessionStore.launch(undated(programmes, programme.id));
    live.liveSessionStore.startFirstItem();
    const session = live.getActiveLiveSession()!;

    expect(session.scheduledStart).toBe(on("2026-03-07", "23:30"));
    const projection = pace.projectSession(session, 0, 3600, Date.now());
    expect(pace.paceLabel(projection.varianceSeconds).label).toBe("40 MIN BEHIND");
  });

  it("keeps the launch's day when the schedule is saved again before the first item", async () => {
    vi.resetModules();
    const [live, programmes] = await Promise.all([
      import("./liveSessionStore"),
      import("./programmeStore"),
    ]);
    const programme = programmes.programmeStore.create({
      name: "Evening Service",
      startTime: "23:30",
      items: [{ title: "Welcome", durationSeconds: 600 }],
    });
    vi.setSystemTime(on("2026-03-07", "11:35:00"));
    live.liveSessionStore.launch(undated(programmes, programme.id));
    // Saved a day later, past the next 12-hour point: the session still follows the evening
    // it was launched for.
    vi.setSystemTime(on(SUNDAY, "11:35:00"));
    const saved = { ...programmes.getProgramme(programme.id)!, name: "Late Service" };
    expect(live.liveSessionStore.updateSchedule(saved)).toBe(true);
    expect(live.getActiveLiveSession()).toMatchObject({
      programmeName: "Late Service",
      scheduledStart: on("2026-03-07", "23:30"),
    });
  });
});
