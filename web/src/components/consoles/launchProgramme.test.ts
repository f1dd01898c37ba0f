import { describe, expect, it } from "vitest";
import { liveSession, sessionItem } from "../../test/liveSession";
import { launchStep } from "./launchProgramme";

const thisLive = liveSession([sessionItem("Welcome")], { programmeId: "prg-this" });
const otherLive = liveSession([sessionItem("Welcome")], { programmeId: "prg-other" });

describe("launching a programme", () => {
  it.each([
    ["nothing runs", null, "idle", "", "launch"],
    ["a quick timer runs", null, "running", "", "ask-end-timer"],
    ["a paused quick timer with a message", null, "paused", "WRAP UP", "ask-end-timer"],
    ["a quick timer runs into overtime", null, "overtime", "", "ask-end-timer"],
    ["only the pre-event countdown runs", null, "running", "EVENT STARTING SOON", "launch"],
    ["this programme is live", thisLive, "running", "", "resume"],
    ["another programme is live", otherLive, "running", "", "ask-end-timer"],
  ] as const)("when %s: %s", (_case, session, state, message, step) => {
    expect(launchStep("prg-this", session, { state, message })).toBe(step);
  });
});
