import { describe, expect, it } from "vitest";
import { liveSession, sessionItem } from "../test/liveSession";
import type { PacePolicy } from "../stores/programmeModel";
import {
  buildRecoveryPlan,
  paceLabel,
  projectedDelaySeconds,
  projectSession,
  readyProjection,
} from "./eventPace";

const at = (clock: string) => new Date(`2026-03-08T${clock}:00`).getTime();

describe("paceLabel", () => {
  it.each([
    [0, "ON TIME", "ontime"],
    [29, "ON TIME", "ontime"],
    [30, "1 MIN BEHIND", "behind"],
    [-30, "ON TIME", "ontime"],
    [-31, "1 MIN AHEAD", "ahead"],
    [-90, "2 MIN AHEAD", "ahead"],
    [3600, "1 HR BEHIND", "behind"],
    [5400, "1 HR 30 MIN BEHIND", "behind"],
    [-5430, "1 HR 31 MIN AHEAD", "ahead"],
  ])("%d s of variance reads %s", (variance, label, tone) => {
    expect(paceLabel(variance)).toEqual({ label, tone });
  });
});

describe("buildRecoveryPlan", () => {
  const upcoming = (...items: [number, PacePolicy][]) =>
    liveSession([
      sessionItem("now", { status: "current" }),
      ...items.map(([seconds, pacePolicy], n) =>
        sessionItem(`i${n}`, { plannedDuration: seconds, pacePolicy }),
      ),
    ]);

  it.each([
    [600, 150],
    [240, 60],
    [100, 25],
    [80, 20],
    [70, 10],
    [60, 0],
    [45, 0],
  ])("a flexible allocation of %d s gives at most %d s", (allocation, cut) => {
    const plan = buildRecoveryPlan(upcoming([allocation, "flexible"]), 10_000);
    expect(plan.recoveredSeconds).toBe(cut);
    expect(plan.changes).toHaveLength(cut > 0 ? 1 : 0);
  });

  it.each([
    [
      "two flexible items share the delay",
      [
        [600, "flexible"],
        [1200, "flexible"],
      ],
      400,
      [
        ["i0", 600, 450, "shorten"],
        ["i1", 1200, 950, "shorten"],
      ],
      400,
      0,
    ],
    [
      "an optional item is shortened by what is left",
      [[300, "optional"]],
      100,
      [["i0", 300, 200, "shorten"]],
      100,
      0,
    ],
    [
      "an optional item is skipped when all of it is needed",
      [[300, "optional"]],
      300,
      [["i0", 300, 0, "skip"]],
      300,
      0,
    ],
    [
      "flexible items are drawn on before optional ones",
      [
        [300, "optional"],
        [400, "flexible"],
      ],
      250,
      [
        ["i1", 400, 300, "shorten"],
        ["i0", 300, 150, "shorten"],
      ],
      250,
      0,
    ],
    [
      "protected items are never touched",
      [
        [1200, "protected"],
        [300, "protected"],
      ],
      300,
      [],
      0,
      300,
    ],
    [
      "a fractional delay asks for whole seconds",
      [[600, "flexible"]],
      0.2,
      [["i0", 600, 599, "shorten"]],
      1,
      0,
    ],
    ["no delay gives an empty plan", [[600, "flexible"]], 0, [], 0, 0],
  ] as const)("%s", (_case, items, delay, changes, recovered, remaining) => {
    const plan = buildRecoveryPlan(
      upcoming(...(items as unknown as [number, PacePolicy][])),
      delay,
    );
    expect(plan.changes.map((c) => [c.itemId, c.fromSeconds, c.toSeconds, c.action])).toEqual(
      changes,
    );
    expect(plan).toMatchObject({
      requestedSeconds: recovered + remaining,
      recoveredSeconds: recovered,
      remainingDelaySeconds: remaining,
    });
  });

  it("leaves the current item and items already run or passed out of every plan", () => {
    const session = liveSession([
      sessionItem("done", { status: "completed" }),
      sessionItem("passed", { status: "skipped", pacePolicy: "optional" }),
      sessionItem("now", { status: "current", pacePolicy: "optional" }),
      sessionItem("next", { plannedDuration: 400 }),
    ]);
    expect(buildRecoveryPlan(session, 5000).changes.map((c) => c.itemId)).toEqual(["next"]);
  });
});

describe("projectSession", () => {
  // 10:00 start; 600, 900 and 300 s planned; the first done, the second 60 s in at 10:12.
  const worked = () =>
    liveSession(
      [
        sessionItem("Welcome", {
          plannedDuration: 600,
          pacePolicy: "protected",
          status: "completed",
        }),
        sessionItem("Worship", {
          plannedDuration: 900,
          pacePolicy: "protected",
          status: "current",
        }),
        sessionItem("Notices", { plannedDuration: 300 }),
      ],
      { scheduledStart: at("10:00"), actualStart: at("10:00") },
    );

  it("follows the worked example to a one-minute plan without a banner", () => {
    const session = worked();
    const projection = projectSession(session, 60, 840, at("10:12"));
    expect(projection).toEqual({
      varianceSeconds: 60,
      projectedFinish: at("10:31"),
      plannedFinish: at("10:30"),
    });
    expect(paceLabel(projection.varianceSeconds).label).toBe("1 MIN BEHIND");
    const delay = projectedDelaySeconds(projection);
    expect(delay).toBe(60);
    expect(buildRecoveryPlan(session, delay).changes).toEqual([
      { itemId: "Notices", title: "Notices", fromSeconds: 300, toSeconds: 240, action: "shorten" },
    ]);
  });

  it("counts a skipped item's planned time in the schedule's position", () => {
    // The opening ran ten minutes over; the optional item after it was skipped to recover.
    const session = liveSession(
      [
        sessionItem("Opening", { plannedDuration: 600, status: "completed" }),
        sessionItem("Video", {
          plannedDuration: 600,
          pacePolicy: "optional",
          status: "skipped",
          adjustedDuration: 0,
        }),
        sessionItem("Talk", { plannedDuration: 1200, status: "current" }),
      ],
      { scheduledStart: at("10:00"), actualStart: at("10:00") },
    );
    const projection = projectSession(session, 0, 1200, at("10:20"));
    expect(projection.projectedFinish).toBe(projection.plannedFinish);
    expect(paceLabel(projection.varianceSeconds).label).toBe("ON TIME");
  });

  it("counts an overrunning item second by second", () => {
    // Worship started at 10:10 and is a minute into overtime at 10:26.
    const projection = projectSession(worked(), 960, -60, at("10:26"));
    expect(projection.varianceSeconds).toBe(60);
    expect(projection.projectedFinish).toBe(at("10:31"));
    expect(projectSession(worked(), 1020, -120, at("10:27")).varianceSeconds).toBe(120);
  });

  it("measures from the actual start without a schedule; the delay is then the variance", () => {
    const session = { ...worked(), scheduledStart: null, actualStart: at("10:05") };
    const projection = projectSession(session, 60, 840, at("10:17"));
    expect(projection).toMatchObject({ varianceSeconds: 60, plannedFinish: null });
    expect(projectedDelaySeconds(projection)).toBe(60);
    expect(projectedDelaySeconds({ ...projection, varianceSeconds: -300 })).toBe(0);
  });

  it("projects a completed session to its actual end", () => {
    const session = {
      ...worked(),
      status: "completed" as const,
      actualEnd: at("10:45"),
      currentItemId: null,
    };
    expect(projectSession(session, 0, 0, at("11:30")).projectedFinish).toBe(at("10:45"));
  });

  it("runs the ready state's plan from the scheduled start, or from now", () => {
    const session = liveSession([sessionItem("a", { plannedDuration: 1200 })], {
      scheduledStart: at("10:00"),
    });
    expect(readyProjection(session, at("09:50"))).toEqual({
      varianceSeconds: 0,
      projectedFinish: at("10:20"),
      plannedFinish: at("10:20"),
    });
    expect(readyProjection({ ...session, scheduledStart: null }, at("09:50"))).toEqual({
      varianceSeconds: 0,
      projectedFinish: at("10:10"),
      plannedFinish: null,
    });
  });
});
