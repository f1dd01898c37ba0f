import { describe, expect, it, vi } from "vitest";
import { reorderRequest, teamMessage, timingRequest } from "../test/roomRequests";
import { PHONE_DEVICE } from "../test/fakeSocket";
import { createMediaInbox } from "./mediaInbox";

function inboxWithLog() {
  const log = vi.fn();
  return { inbox: createMediaInbox(log), log };
}

describe("timing requests the inbox takes", () => {
  it.each([
    ["adjustmentMs 'abc'", { adjustmentMs: "abc" }],
    ["adjustmentMs 1.5", { adjustmentMs: 1.5 }],
    ["adjustmentMs 1e300", { adjustmentMs: 1e300 }],
    ["adjustmentMs 3,600,001", { adjustmentMs: 3_600_001 }],
    ["adjustmentMs absent", { adjustmentMs: undefined }],
    ["type 'extend'", { type: "extend" }],
    [
      "displayName {}",
      { requestedBy: { deviceId: PHONE_DEVICE, displayName: {}, role: "pastor" } },
    ],
    ["status 'approved'", { status: "approved" }],
    ["id 7", { id: 7 }],
  ])("drops a request with %s and logs nothing", (_case, fields) => {
    const { inbox, log } = inboxWithLog();
    inbox.receiveTimingRequest({ ...timingRequest("t-1"), ...fields });
    expect(inbox.getState().timingRequests).toEqual([]);
    expect(log).not.toHaveBeenCalled();
  });

  it.each([
    [3_600_000, "pastor requested a 60 minute adjustment."],
    [-300_000, "pastor requested a -5 minute adjustment."],
  ])("takes %s ms and logs it once", (adjustmentMs, detail) => {
    const { inbox, log } = inboxWithLog();
    inbox.receiveTimingRequest(timingRequest("t-1", { adjustmentMs }));
    expect(inbox.getState().timingRequests.map((request) => request.adjustmentMs)).toEqual([
      adjustmentMs,
    ]);
    expect(log).toHaveBeenCalledExactlyOnceWith(
      "collaboration",
      "Timing request received",
      detail,
      "pastor",
    );
  });
});

describe("the list rule", () => {
  it("moves a repeated id to the end with its newest content and does not log it again", () => {
    const { inbox, log } = inboxWithLog();
    inbox.receiveTimingRequest(timingRequest("t-1"));
    inbox.receiveTimingRequest(timingRequest("t-2"));
    inbox.receiveTimingRequest(timingRequest("t-1", { adjustmentMs: -300_000 }));
    expect(
      inbox.getState().timingRequests.map((request) => [request.id, request.adjustmentMs]),
    ).toEqual([
      ["t-2", 300_000],
      ["t-1", -300_000],
    ]);
    expect(log).toHaveBeenCalledTimes(2);
  });

  it("keeps the last 20 messages and the last 10 of each request list", () => {
    const { inbox } = inboxWithLog();
    for (let index = 0; index < 25; index += 1) {
      inbox.receiveMessage(teamMessage(`m-${index}`));
      inbox.receiveTimingRequest(timingRequest(`t-${index}`));
      inbox.receiveReorderRequest(reorderRequest(`r-${index}`));
    }
    const state = inbox.getState();
    expect(state.messages.map((message) => message.id)).toEqual(
      Array.from({ length: 20 }, (_, index) => `m-${index + 5}`),
    );
    expect(state.timingRequests.map((request) => request.id)).toEqual(
      Array.from({ length: 10 }, (_, index) => `t-${index + 15}`),
    );
    expect(state.reorderRequests).toHaveLength(10);
    expect(state.revision).toBe(75);
  });
});

describe("settled items coming back", () => {
  const snapshotWith = (pendingRequests: unknown[], recentMessages: unknown[]) => ({
    pendingRequests,
    recentMessages,
  });

  it.each(["frame", "snapshot"] as const)("by %s are not shown again", (road) => {
    const { inbox, log } = inboxWithLog();
    const request = timingRequest("t-1");
    const message = teamMessage("m-1");
    inbox.receiveTimingRequest(request);
    inbox.receiveMessage(message);
    inbox.recordDecision("t-1", "approve");
    inbox.resolveTimingRequest("t-1");
    inbox.dismissMessage("m-1");
    log.mockClear();

    if (road === "frame") {
      inbox.receiveTimingRequest(request);
      inbox.receiveMessage(message);
    } else {
      inbox.receiveSnapshotItems(snapshotWith([request], [message]), "desktop-device");
    }
    expect(inbox.getState().timingRequests).toEqual([]);
    expect(inbox.getState().messages).toEqual([]);
    expect(log).not.toHaveBeenCalled();
  });

  it("takes a snapshot's items once, and not the messages this window sent", () => {
    const { inbox, log } = inboxWithLog();
    const own = teamMessage("m-own", {
      sentBy: { deviceId: "desktop-device", displayName: "Operator", role: "media" },
    });
    const snapshot = snapshotWith([timingRequest("t-1")], [teamMessage("m-1"), own]);
    inbox.receiveSnapshotItems(snapshot, "desktop-device");
    inbox.receiveSnapshotItems(snapshot, "desktop-device");
    expect(inbox.getState().timingRequests.map((request) => request.id)).toEqual(["t-1"]);
    expect(inbox.getState().messages.map((message) => message.id)).toEqual(["m-1"]);
    expect(log).toHaveBeenCalledTimes(2);
  });
});

it("records only the first decision on a request", () => {
  const { inbox } = inboxWithLog();
  expect(inbox.decisionFor("t-1")).toBeUndefined();
  expect(inbox.recordDecision("t-1", "approve")).toBe(true);
  expect(inbox.recordDecision("t-1", "decline")).toBe(false);
  expect(inbox.decisionFor("t-1")).toBe("approve");
});

describe("the room the inbox keeps", () => {
  it("drops the items of any other room, refuses them from then on, and empties between rooms", () => {
    const { inbox } = inboxWithLog();
    const roomA = { sessionId: "room-a" };
    const roomB = { sessionId: "room-b" };
    inbox.receiveMessage(teamMessage("m-a", roomA));
    inbox.receiveTimingRequest(timingRequest("t-a", roomA));
    inbox.receiveReorderRequest(reorderRequest("r-b", roomB));

    inbox.keepRoom("room-b");
    expect(inbox.getState()).toMatchObject({ messages: [], timingRequests: [] });
    expect(inbox.getState().reorderRequests.map((request) => request.id)).toEqual(["r-b"]);
    inbox.receiveMessage(teamMessage("m-a2", roomA));
    inbox.receiveMessage(teamMessage("m-b", roomB));
    expect(inbox.getState().messages.map((message) => message.id)).toEqual(["m-b"]);

    inbox.keepRoom(null);
    inbox.receiveMessage(teamMessage("m-b2", roomB));
    expect(inbox.getState()).toMatchObject({
      messages: [],
      timingRequests: [],
      reorderRequests: [],
    });
  });
});
