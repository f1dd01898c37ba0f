import { describe, expect, it } from "vitest";
import {
  initialTimerSnapshot,
  newSessionId,
  takeIncomingSnapshot,
  type TimerSnapshot,
} from "./timerSnapshot";

const held: TimerSnapshot = {
  ...initialTimerSnapshot,
  sessionId: "dv-a",
  revision: 5,
  updatedAt: 1000,
};

describe("taking a snapshot from elsewhere", () => {
  it.each([
    [
      "same run, higher revision, earlier change",
      { sessionId: "dv-a", revision: 6, updatedAt: 900 },
      true,
    ],
    [
      "same run, lower revision, later change",
      { sessionId: "dv-a", revision: 4, updatedAt: 2000 },
      false,
    ],
    ["same run, same revision", { sessionId: "dv-a", revision: 5, updatedAt: 2000 }, false],
    [
      "other run, later change, lower revision",
      { sessionId: "dv-b", revision: 1, updatedAt: 1001 },
      true,
    ],
    [
      "other run, earlier change, higher revision",
      { sessionId: "dv-b", revision: 9, updatedAt: 999 },
      false,
    ],
    [
      "other run, same change time, higher revision",
      { sessionId: "dv-b", revision: 6, updatedAt: 1000 },
      true,
    ],
    [
      "other run, same change time, lower revision",
      { sessionId: "dv-b", revision: 4, updatedAt: 1000 },
      false,
    ],
    ["a revision given as text", { sessionId: "dv-a", revision: "9", updatedAt: 2000 }, false],
    ["no revision", { sessionId: "dv-b", updatedAt: 2000 }, false],
    [
      "a remaining time that was NaN (null in JSON)",
      { sessionId: "dv-a", revision: 6, storedRemaining: null },
      false,
    ],
    [
      "an end time that is not finite",
      { sessionId: "dv-a", revision: 6, endsAt: Infinity, live: true },
      false,
    ],
    [
      "an end time given as text",
      { sessionId: "dv-a", revision: 6, endsAt: "soon", live: true },
      false,
    ],
    ["a duration that is NaN", { sessionId: "dv-a", revision: 6, originalDuration: NaN }, false],
    ["a revision that is NaN", { sessionId: "dv-a", revision: NaN }, false],
    ["a message that is an object", { sessionId: "dv-a", revision: 6, message: { a: 1 } }, false],
    ["a message that is a number", { sessionId: "dv-a", revision: 6, message: 42 }, false],
    ["a session id that is a number", { sessionId: 7, revision: 1, updatedAt: 2000 }, false],
    ["live given as text", { sessionId: "dv-a", revision: 6, live: "true" }, false],
    ["an unknown display mode", { sessionId: "dv-a", revision: 6, displayMode: "huge" }, false],
    ["an unknown warning mode", { sessionId: "dv-a", revision: 6, warningMode: null }, false],
    ["null", null, false],
    ["a list", [1, 2], false],
    ["a text", '{"revision":9}', false],
  ])("%s → taken: %s", (_name, incoming, taken) => {
    expect(takeIncomingSnapshot(held, incoming) !== null).toBe(taken);
  });

  it("fills the fields a copy lacks with their initial values and carries the rest", () => {
    const taken = takeIncomingSnapshot(
      { ...held, message: "WRAP UP", live: true },
      { sessionId: "dv-b", revision: 1, updatedAt: 5000, endsAt: 9000 },
    );
    expect(taken).toEqual({
      ...initialTimerSnapshot,
      sessionId: "dv-b",
      revision: 1,
      updatedAt: 5000,
      endsAt: 9000,
    });
  });
});

describe("newSessionId", () => {
  it("is dv-, the time in base 36 and six base-36 characters", () => {
    const randoms = [0, 0.999, 0.5, 0.1, 0.36, 0.99];
    let n = 0;
    const id = newSessionId(1_700_000_000_000, () => randoms[n++]!);
    expect(id).toBe(`dv-${(1_700_000_000_000).toString(36)}-0zi3cz`);
  });
});
