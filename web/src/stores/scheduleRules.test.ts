import { describe, expect, it } from "vitest";
import { liveSession } from "../test/liveSession";
import type { Programme } from "./programmeModel";
import { nextScheduleStep, type ScheduleMemory } from "./scheduleRules";

const at = (clock: string) => new Date(`2026-03-08T${clock}`).getTime();

function programme(id: string, overrides: Partial<Programme> = {}): Programme {
  return {
    id,
    name: `Programme ${id}`,
    date: "2026-03-08",
    startTime: "10:00",
    autoStart: true,
    autoStop: true,
    status: "ready",
    createdAt: 0,
    updatedAt: 0,
    items: [
      {
        id: `${id}-1`,
        programmeId: id,
        order: 0,
        title: "Welcome",
        durationSeconds: 600,
        notes: "",
        pacePolicy: "flexible",
      },
      {
        id: `${id}-2`,
        programmeId: id,
        order: 1,
        title: "Sermon",
        durationSeconds: 1800,
        notes: "",
        pacePolicy: "protected",
      },
    ],
    ...overrides,
  };
}

const freshMemory = (): ScheduleMemory => ({
  tried: new Set(),
  stopped: new Set(),
});

function step(
  now: number,
  programmes: Programme[],
  memory = freshMemory(),
  session = null as ReturnType<typeof liveSession> | null,
) {
  const next = nextScheduleStep({ now, programmes, session, memory });
  return next.kind === "none" ? "none" : `${next.kind} ${next.programme.id}`;
}

describe("Auto Start", () => {
  it.each([
    ["a second before the scheduled time", at("09:59:59"), "none"],
    ["at the scheduled time", at("10:00:00"), "start a"],
    ["exactly 300,000 ms after", at("10:00:00") + 300_000, "start a"],
    ["just after the five minutes", at("10:00:00") + 300_001, "none"],
    ["a day later", at("10:00:00") + 86_400_000, "none"],
  ])("%s", (_name, now, expected) => {
    expect(step(now, [programme("a")])).toBe(expected);
  });

  it.each([
    ["no date", { date: "" }],
    ["no start time", { startTime: "" }],
    ["a date in another form", { date: "08/03/2026" }],
    ["a date that does not exist", { date: "2026-02-30" }],
    ["a time with seconds", { startTime: "10:00:00" }],
    ["a time past the day", { startTime: "24:00" }],
    ["status draft", { status: "draft" as const }],
    ["status completed", { status: "completed" as const }],
    ["Auto Start off", { autoStart: false }],
  ])("never starts a programme with %s", (_name, overrides) => {
    expect(step(at("10:01:00"), [programme("a", overrides)])).toBe("none");
  });

  it("reads a one-digit hour", () => {
    expect(step(at("09:00:30"), [programme("a", { startTime: "9:00" })])).toBe("start a");
  });

  it("takes the earliest scheduled time, then the one listed first, and skips tried ones", () => {
    const list = [
      programme("late", { startTime: "10:02" }),
      programme("first", { startTime: "10:01" }),
      programme("second", { startTime: "10:01" }),
    ];
    const memory = freshMemory();
    expect(step(at("10:03:00"), list, memory)).toBe("start first");
    memory.tried.add("first");
    expect(step(at("10:03:00"), list, memory)).toBe("start second");
    memory.tried.add("second");
    expect(step(at("10:03:00"), list, memory)).toBe("start late");
  });

  it("is not considered while a session is live", () => {
    const session = liveSession([], { programmeId: "other" });
    expect(step(at("10:00:00"), [programme("a")], freshMemory(), session)).toBe("none");
  });
});

describe("Auto Stop", () => {
  // Welcome 600 s and Sermon 1800 s from 10:00: the planned finish is 10:40.
  const running = liveSession([], { id: "ls-1", programmeId: "a" });

  it.each([
    ["before the planned finish", at("10:39:59"), {}, "none"],
    ["at the planned finish", at("10:40:00"), {}, "stop a"],
    ["long after the planned finish", at("13:00:00"), {}, "stop a"],
    ["with Auto Stop off", at("10:40:00"), { autoStop: false }, "none"],
    ["without a date", at("10:40:00"), { date: "" }, "none"],
    [
      "with a negative item length counted as none",
      at("10:10:00"),
      {
        items: [{ ...programme("a").items[0]!, durationSeconds: -900 }, programme("a").items[0]!],
      },
      "stop a",
    ],
  ])("%s", (_name, now, overrides, expected) => {
    expect(step(now, [programme("a", overrides)], freshMemory(), running)).toBe(expected);
  });

  it("stops a session once, and leaves a session of an unseen programme alone", () => {
    const memory = freshMemory();
    memory.stopped.add("ls-1");
    expect(step(at("10:41:00"), [programme("a")], memory, running)).toBe("none");
    expect(step(at("10:41:00"), [programme("b")], freshMemory(), running)).toBe("none");
  });
});
