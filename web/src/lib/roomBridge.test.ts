import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { localRoom, ROOM_SESSION, type FakeSocket } from "../test/fakeSocket";
import { bridgeFixture, DESKTOP_DEVICE, START } from "../test/roomBridgeFixture";
import { reorderRequest, teamMessage, timingRequest } from "../test/roomRequests";
import { dispatchInboxDecision, inboxItemCount } from "../stores/mediaInbox";
import type { RoomSnapshot } from "./protocol";
import { ROOM_UNAVAILABLE_CLOSE_CODE, type RoomDescriptor } from "./room";

type Fixture = ReturnType<typeof bridgeFixture>;
let fixture: Fixture;

const decisionsSent = (socket: FakeSocket) =>
  socket.payloads().filter((payload) => payload.type.endsWith("-decision"));
const snapshotsSent = (socket: FakeSocket) =>
  socket.sent.filter((entry) => JSON.parse(entry.frame).payload.type === "snapshot");

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  fixture = bridgeFixture();
});
afterEach(() => {
  fixture.bridge.dispose();
  vi.useRealTimers();
});

describe("connection", () => {
  it("reaches a local room over loopback with the media link's path and PIN", () => {
    fixture.bridge.setRoom(localRoom);
    expect(fixture.sockets.last().url).toBe("ws://127.0.0.1:47000/ws/mediatoken?pin=482913");
  });

  it("retries after 1, 2, 4, 8, 10 and 10 seconds", () => {
    fixture.bridge.setRoom(localRoom);
    for (const delay of [1_000, 2_000, 4_000, 8_000, 10_000, 10_000]) {
      const opened = fixture.sockets.sockets.length;
      fixture.sockets.last().drop();
      vi.advanceTimersByTime(delay - 1);
      expect(fixture.sockets.sockets).toHaveLength(opened);
      vi.advanceTimersByTime(1);
      expect(fixture.sockets.sockets).toHaveLength(opened + 1);
    }
  });

  it("reads reconnecting until 75 s after the first failure, then unavailable, then connected", () => {
    fixture.bridge.setRoom(localRoom);
    for (let attempt = 0; attempt < 12; attempt += 1) {
      fixture.sockets.last().drop();
      vi.runOnlyPendingTimers();
    }
    const seen = fixture.statuses.map(({ at, status }) => [at - START, status]);
    expect(seen).toEqual([
      [0, "reconnecting"],
      [1_000, "reconnecting"],
      [3_000, "reconnecting"],
      [7_000, "reconnecting"],
      [15_000, "reconnecting"],
      [25_000, "reconnecting"],
      [35_000, "reconnecting"],
      [45_000, "reconnecting"],
      [55_000, "reconnecting"],
      [65_000, "reconnecting"],
      [75_000, "unavailable"],
      [85_000, "unavailable"],
    ]);
    fixture.sockets.last().open();
    expect(fixture.statuses.at(-1)?.status).toBe("connected");
  });

  it("sends a snapshot on opening and answers a request for one", () => {
    const socket = fixture.connect();
    expect(snapshotsSent(socket)).toHaveLength(1);
    vi.advanceTimersByTime(1_000);
    socket.receive({ type: "request-snapshot" });
    expect(snapshotsSent(socket)).toHaveLength(2);
  });

  it("keeps its own echoed message in the snapshots but out of the inbox", () => {
    const socket = fixture.connect();
    const own = teamMessage("m-own", {
      sentBy: { deviceId: DESKTOP_DEVICE, displayName: "Operator", role: "media" },
    });
    socket.receive({ type: "operational-message", message: own });
    socket.receive({ type: "operational-message", message: teamMessage("m-1") });
    expect(fixture.inbox.getState().messages.map((message) => message.id)).toEqual(["m-1"]);
    vi.advanceTimersByTime(2_000);
    const last = JSON.parse(snapshotsSent(socket).at(-1)!.frame).payload.snapshot as RoomSnapshot;
    expect(last.recentMessages.map((message) => message.id)).toEqual(["m-own", "m-1"]);
  });
});

describe("decisions", () => {
  it("approved from the panel and then the card moves the timer once and sends one decision", () => {
    const socket = fixture.connect();
    const request = timingRequest("t-1");
    socket.receive({ type: "timing-request", request });
    dispatchInboxDecision({ kind: "timing", requestId: "t-1", decision: "approve" });
    fixture.bridge.decideTimingRequest(request, "approve");
    vi.advanceTimersByTime(5_000);

    expect(fixture.adjust).toHaveBeenCalledExactlyOnceWith(300);
    expect(decisionsSent(socket)).toEqual([
      { type: "timing-decision", requestId: "t-1", decision: "approve" },
    ]);
    expect(fixture.inbox.getState().timingRequests).toEqual([]);
    expect(fixture.log).toHaveBeenCalledWith(
      "collaboration",
      "Timing request approved",
      "pastor's request was applied.",
      "Operator",
    );
  });

  it("sends a decided request's decision again once when the room replays it, applying nothing", () => {
    const first = fixture.connect();
    const request = timingRequest("t-1");
    first.receive({ type: "timing-request", request });
    fixture.bridge.decideTimingRequest(request, "approve");
    first.drop();
    vi.advanceTimersByTime(1_000);
    const second = fixture.sockets.last();
    second.open();
    second.receive({ type: "timing-request", request });
    second.receive({ type: "timing-request", request });
    vi.advanceTimersByTime(5_000);

    expect(decisionsSent(second)).toEqual([
      { type: "timing-decision", requestId: "t-1", decision: "approve" },
    ]);
    expect(fixture.adjust).toHaveBeenCalledTimes(1);
    expect(fixture.inbox.getState().timingRequests).toEqual([]);
  });

  it("does nothing while the socket is closed and keeps the request", () => {
    const socket = fixture.connect();
    socket.receive({ type: "timing-request", request: timingRequest("t-1") });
    socket.drop();
    dispatchInboxDecision({ kind: "timing", requestId: "t-1", decision: "approve" });

    expect(fixture.adjust).not.toHaveBeenCalled();
    expect(decisionsSent(socket)).toEqual([]);
    expect(fixture.inbox.getState().timingRequests).toHaveLength(1);
    expect(fixture.inbox.decisionFor("t-1")).toBeUndefined();
  });

  it("removes a reorder that no longer fits the live programme and sends nothing", () => {
    const socket = fixture.connect();
    socket.receive({ type: "programme-reorder-request", request: reorderRequest("r-1") });
    fixture.reorderUpcoming.mockReturnValue(false);
    fixture.log.mockClear();
    dispatchInboxDecision({ kind: "reorder", requestId: "r-1", decision: "approve" });
    vi.advanceTimersByTime(5_000);

    expect(fixture.reorderUpcoming).toHaveBeenCalledWith(["b", "a"]);
    expect(fixture.inbox.getState().reorderRequests).toEqual([]);
    expect(decisionsSent(socket)).toEqual([]);
    expect(fixture.log).not.toHaveBeenCalled();
  });
});

describe("rooms stay apart", () => {
  const nextRoom: RoomDescriptor = {
    ...localRoom,
    sessionId: "fedcba9876543210fedcba9876543210",
    port: 47001,
    mediaSocketUrl: "ws://192.0.2.10:47001/ws/nexttoken?pin=105724",
  };

  it("a new room keeps nothing of the last one's messages and requests", () => {
    const first = fixture.connect();
    const request = timingRequest("t-a");
    first.receive({ type: "operational-message", message: teamMessage("m-a") });
    first.receive({ type: "timing-request", request });
    first.receive({ type: "programme-reorder-request", request: reorderRequest("r-a") });
    expect(inboxItemCount(fixture.inbox.getState())).toBe(3);

    fixture.bridge.setRoom(nextRoom);
    const next = fixture.sockets.last();
    next.open();
    expect(fixture.inbox.getState()).toMatchObject({
      messages: [],
      timingRequests: [],
      reorderRequests: [],
    });
    const snapshot = JSON.parse(snapshotsSent(next).at(-1)!.frame).payload.snapshot as RoomSnapshot;
    expect(snapshot.sessionId).toBe(nextRoom.sessionId);
    expect(snapshot.recentMessages).toEqual([]);

    // The card still showing the old request cannot move the timer or tell the new room.
    fixture.bridge.decideTimingRequest(request, "approve");
    vi.advanceTimersByTime(5_000);
    expect(fixture.adjust).not.toHaveBeenCalled();
    expect(decisionsSent(next)).toEqual([]);
    expect(fixture.inbox.decisionFor("t-a")).toBeUndefined();
  });

  it("refuses items that name another room inside this room's frames", () => {
    fixture.bridge.setRoom(nextRoom);
    const socket = fixture.sockets.last();
    socket.open();
    const other = { sessionId: ROOM_SESSION };
    socket.receive(
      { type: "operational-message", message: teamMessage("m-a", other) },
      nextRoom.sessionId,
    );
    socket.receive(
      { type: "timing-request", request: timingRequest("t-a", other) },
      nextRoom.sessionId,
    );
    socket.receive(
      { type: "timing-request", request: timingRequest("t-b", { sessionId: nextRoom.sessionId }) },
      nextRoom.sessionId,
    );
    expect(inboxItemCount(fixture.inbox.getState())).toBe(1);
    expect(fixture.inbox.getState().timingRequests.map((entry) => entry.id)).toEqual(["t-b"]);
    vi.advanceTimersByTime(2_000);
    const snapshot = JSON.parse(snapshotsSent(socket).at(-1)!.frame).payload
      .snapshot as RoomSnapshot;
    expect(snapshot.recentMessages).toEqual([]);
  });

  it("ending the room empties the inbox", () => {
    const socket = fixture.connect();
    socket.receive({ type: "operational-message", message: teamMessage("m-a") });
    fixture.bridge.setRoom(null);
    expect(inboxItemCount(fixture.inbox.getState())).toBe(0);
  });
});

describe("a room the relay has lost", () => {
  it("reads unavailable at once, says so, and never retries", () => {
    const socket = fixture.connect();
    socket.closeWith(ROOM_UNAVAILABLE_CLOSE_CODE, "room-unavailable");
    expect(fixture.statuses.at(-1)?.status).toBe("unavailable");
    expect(fixture.lostRooms).toEqual([ROOM_SESSION]);
    expect(fixture.bridge.view().connected).toBe(false);
    vi.advanceTimersByTime(120_000);
    expect(fixture.sockets.sockets).toHaveLength(1);
  });

  it("another close code is a lost connection, retried", () => {
    const socket = fixture.connect();
    socket.closeWith(1006, "");
    expect(fixture.statuses.at(-1)?.status).toBe("reconnecting");
    expect(fixture.lostRooms).toEqual([]);
    vi.advanceTimersByTime(1_000);
    expect(fixture.sockets.sockets).toHaveLength(2);
  });
});

describe("pacing over ten busy seconds", () => {
  it("keeps the frame budget, sends every decision in order and ends on the final timer", () => {
    const socket = fixture.connect();
    const requestIds = Array.from({ length: 15 }, (_, index) => `t-${index}`);

    // 100 steps of 100 ms: a timer change on four steps of five until 60 were made, a decision
    // every sixth step (15), a request for a snapshot every twentieth (5).
    let timerChanges = 0;
    for (let step = 0; step < 100; step += 1) {
      if (step % 5 !== 4 && timerChanges < 60) {
        timerChanges += 1;
        fixture.setTimer({ revision: 1 + timerChanges, endsAt: START + 600_000 + timerChanges });
      }
      const requestId = step % 6 === 0 ? requestIds[step / 6] : undefined;
      if (requestId !== undefined) {
        socket.receive({ type: "timing-request", request: timingRequest(requestId) });
        dispatchInboxDecision({ kind: "timing", requestId, decision: "approve" });
      }
      if (step % 20 === 10) socket.receive({ type: "request-snapshot" });
      vi.advanceTimersByTime(100);
    }
    vi.advanceTimersByTime(10_000);

    expect(timerChanges).toBe(60);
    const snapshotTimes = snapshotsSent(socket).map((entry) => entry.at);
    snapshotTimes.slice(1).forEach((at, index) => {
      expect(at - snapshotTimes[index]!).toBeGreaterThanOrEqual(1_000);
    });
    const times = socket.sent.map((entry) => entry.at);
    times.forEach((at) => {
      expect(
        times.filter((other) => other >= at && other <= at + 10_000).length,
      ).toBeLessThanOrEqual(25);
    });
    expect(decisionsSent(socket).map((payload) => payload.requestId)).toEqual(requestIds);
    const last = JSON.parse(snapshotsSent(socket).at(-1)!.frame).payload.snapshot as RoomSnapshot;
    expect(last.timer.endsAtMs).toBe(START + 600_000 + 60);
    expect(last.revision).toBe(61);
  });

  it("sends no snapshot while another sender holds the claim, and one at once on release", () => {
    const release = fixture.claim.claim();
    const socket = fixture.connect();
    fixture.setTimer({ revision: 2 });
    vi.advanceTimersByTime(5_000);
    socket.receive({ type: "request-snapshot" });
    expect(snapshotsSent(socket)).toEqual([]);

    release();
    expect(snapshotsSent(socket).map((entry) => entry.at)).toEqual([Date.now()]);
  });
});
