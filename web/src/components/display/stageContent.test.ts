import { describe, expect, it } from "vitest";
import { liveSession, sessionItem } from "../../test/liveSession";
import type { TimerColour } from "../../stores/timerStore";
import {
  mainStageContent,
  pulses,
  stageContentFor,
  stageFace,
  type MainTimerReading,
  type RoomTimerView,
  type StageContent,
} from "./stageContent";
import { digitSize, identifySizes, placementOf } from "./stageLayout";

const idleTimer: MainTimerReading = {
  remaining: 1200,
  state: "idle",
  colour: "green",
  message: "",
  displayMode: "timer",
};
const room = (remaining: number, state: RoomTimerView["state"] = "running"): RoomTimerView => ({
  id: "room-a",
  name: "Kids Church",
  remaining,
  state,
});

describe("what a stage canvas shows", () => {
  it.each([
    [121, "running", "green"],
    [120, "running", "amber"],
    [0, "overtime", "red"],
    [-15, "overtime", "red"],
  ] as const)("a room with %d s left (%s) is %s and its ticker carries its name", (left, state, colour) => {
    const content = stageContentFor({ kind: "room", roomId: "room-a" }, idleTimer, null, [room(left, state)]);
    expect(content).toMatchObject({ colour, message: "Kids Church", displayMode: "timer", nextTitle: null });
  });

  it("a room that no longer exists gives nothing to draw", () => {
    expect(stageContentFor({ kind: "room", roomId: "gone" }, idleTimer, null, [room(60)])).toBeNull();
  });

  it("the main timer in overtime is red and counts up with a minus sign", () => {
    const content = mainStageContent({ ...idleTimer, remaining: -75.4, state: "overtime", colour: "amber-pulse" }, null);
    expect(content.colour).toBe("red");
  });

  it("the main timer names the live programme, its current item and the next upcoming one", () => {
    const session = liveSession([
      sessionItem("Welcome", { status: "completed" }),
      sessionItem("Worship", { status: "current" }),
      sessionItem("Video", { status: "skipped" }),
      sessionItem("Sermon", { status: "upcoming" }),
    ]);
    const content = mainStageContent({ ...idleTimer, displayMode: undefined }, session);
    expect(content).toMatchObject({
      programmeName: session.programmeName,
      currentTitle: "Worship",
      nextTitle: "Sermon",
      displayMode: "timer",
    });
    expect(mainStageContent(idleTimer, null)).toMatchObject({
      programmeName: null,
      currentTitle: null,
      nextTitle: null,
    });
  });

  const content = (changes: Partial<StageContent>): StageContent => ({
    ...mainStageContent(idleTimer, null),
    ...changes,
  });
  it.each([
    ["black while identifying", true, true, content({}), "black"],
    ["identify card", false, true, content({ displayMode: "message", message: "HI" }), "identify"],
    ["message mode", false, false, content({ displayMode: "message", message: "HI" }), "message"],
    ["message mode with an empty message", false, false, content({ displayMode: "message" }), "timer"],
    ["timer mode with a message (ticker)", false, false, content({ message: "HI" }), "timer"],
  ] as const)("face: %s", (_, black, identifying, shown, face) => {
    expect(stageFace(black, identifying, shown)).toBe(face);
  });

  it.each([
    ["green", true, false],
    ["amber", true, false],
    ["amber-pulse", true, true],
    ["red", true, true],
    ["amber-pulse", false, false],
    ["red", false, false],
  ] as [TimerColour, boolean, boolean][])("%s with pulsing %s pulses: %s", (colour, on, pulsing) => {
    expect(pulses(colour, on)).toBe(pulsing);
  });
});

describe("stage layout in canvas units", () => {
  it("sizes the digits by size class and fine scale, the identify card without the scale", () => {
    expect(digitSize("xlarge", 1.6)).toBe("min(51.2cqw, 73.6cqh)");
    expect(digitSize("large", 1)).toBe("min(24cqw, 34cqh)");
    expect(identifySizes("large")).toEqual({ label: "min(8cqw, 11.3333cqh)", number: "min(24cqw, 34cqh)" });
  });

  it.each([
    ["centre", "center", "center", "center"],
    ["top-left", "flex-start", "flex-start", "left"],
    ["bottom-centre", "flex-end", "center", "center"],
    ["centre-right", "center", "flex-end", "right"],
  ] as const)("%s", (position, justifyContent, alignItems, textAlign) => {
    expect(placementOf(position)).toEqual({ justifyContent, alignItems, textAlign });
  });
});
