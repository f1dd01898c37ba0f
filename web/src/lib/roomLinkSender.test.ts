import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeSockets, type FakeSocket } from "../test/fakeSocket";
import { cloudDisplayRoom, linkStoreFixture, NOW, storedLink } from "../test/roomLinks";
import { createListeners } from "../stores/storeCore";
import type { RoomTimer, TimerRoom } from "../stores/roomTimerTypes";
import type { RoomSnapshot } from "./protocol";
import { ROOM_UNAVAILABLE_CLOSE_CODE } from "./room";
import { startRoomLinkSender } from "./roomLinkSender";
import { windowClock } from "./windowClock";

const HOST_DEVICE = "host-device-0001";
const CREATED_AT = NOW - 600_000;

function timerRoom(id: string, timer: Partial<RoomTimer> = {}): TimerRoom {
  return {
    id,
    name: `Room ${id.toUpperCase()}`,
    createdAt: CREATED_AT,
    timer: { durationSeconds: 300, storedRemaining: 300, endsAt: null, started: false, ...timer },
  };
}

function senderFixture(stored: unknown[], rooms: TimerRoom[] | null = [timerRoom("a")]) {
  const store = linkStoreFixture(JSON.stringify(stored), () => Date.now());
  const sockets = fakeSockets();
  const roomListeners = createListeners();
  let roomList = rooms;
  const stop = startRoomLinkSender({
    openSocket: (url) => sockets.open(url),
    clock: windowClock,
    deviceId: () => HOST_DEVICE,
    links: store.links,
    rooms: () => roomList,
    subscribeRooms: roomListeners.subscribe,
    onEnd: store.onEnd,
  });
  return {
    ...store,
    sockets,
    stop,
    setRooms(next: TimerRoom[]) {
      roomList = next;
      roomListeners.notify();
    },
    connection: (timerRoomId = "a") =>
      store.links.getLinks().find((link) => link.timerRoomId === timerRoomId)?.connection,
    linkedRooms: () => store.links.getLinks().map((link) => link.timerRoomId),
  };
}

const types = (socket: FakeSocket) => socket.payloads().map((payload) => payload.type);
const lastSnapshot = (socket: FakeSocket) =>
  socket.payloads().at(-1)!.snapshot as unknown as RoomSnapshot;

let fixture: ReturnType<typeof senderFixture>;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  fixture?.stop();
  vi.useRealTimers();
});

describe("connecting a link", () => {
  it.each([
    ["wss on any host", "wss://relay.example.org/ws/room", true],
    ["ws on 127.0.0.1", "ws://127.0.0.1:47432/ws/room", true],
    ["ws on another host", "ws://relay.example.org/ws/room", false],
    ["ws on localhost", "ws://localhost:47432/ws/room", false],
    ["an unparsable address", "not a socket address", false],
  ])("%s", (_case, socketUrl, opens) => {
    fixture = senderFixture([storedLink("a", { descriptor: cloudDisplayRoom("a", socketUrl) })]);
    expect(fixture.sockets.sockets.map((socket) => socket.url)).toEqual(opens ? [socketUrl] : []);
    expect(fixture.connection()).toBe(opens ? "connecting" : "unavailable");
    // An unavailable link never tries again.
    vi.advanceTimersByTime(10_000);
    expect(fixture.sockets.sockets).toHaveLength(opens ? 1 : 0);
  });

  it("is connected once open and sends the room at once and every second", () => {
    fixture = senderFixture([storedLink("a")]);
    const socket = fixture.sockets.last();
    socket.open();
    expect(fixture.connection()).toBe("connected");
    vi.advanceTimersByTime(3_000);
    expect(socket.sent.map((entry) => entry.at - NOW)).toEqual([0, 1_000, 2_000, 3_000]);
    const envelope = JSON.parse(socket.sent[0]!.frame);
    expect(envelope).toMatchObject({
      sessionId: "relay-room-a",
      senderDeviceId: HOST_DEVICE,
      sentAtMs: NOW,
      payload: { type: "snapshot" },
    });
  });
});

describe("the room snapshot", () => {
  const at = NOW + 400;
  it.each([
    ["ready", {}, { running: false, pausedAtMs: null, endsAtMs: null, remainingMs: 300_000 }],
    [
      "running",
      { started: true, endsAt: at + 90_500 },
      { running: true, pausedAtMs: null, endsAtMs: at + 90_500, remainingMs: 90_500 },
    ],
    [
      "paused",
      { started: true, storedRemaining: 42.25 },
      { running: false, pausedAtMs: at, endsAtMs: null, remainingMs: 42_250 },
    ],
    [
      "overtime",
      { started: true, endsAt: at - 5_000 },
      { running: true, pausedAtMs: null, endsAtMs: at - 5_000, remainingMs: -5_000 },
    ],
  ])("of a %s room", (_state, timer, expected) => {
    fixture = senderFixture([storedLink("a")], [timerRoom("a", timer)]);
    vi.advanceTimersByTime(400);
    fixture.sockets.last().open();
    const snapshot = lastSnapshot(fixture.sockets.last());
    // Written in wire order: the keys must leave in this order too.
    const expectedSnapshot = {
      sessionId: "relay-room-a",
      roomName: "Room A",
      hostNowMs: at,
      revision: Math.round(CREATED_AT + at / 1000),
      timer: {
        programmeId: null,
        programmeItemId: "a",
        programmeItemTitle: "Room A",
        hostNowMs: at,
        startedAtMs: null,
        pausedAtMs: expected.pausedAtMs,
        endsAtMs: expected.endsAtMs,
        durationMs: 300_000,
        remainingMs: expected.remainingMs,
        adjustmentMs: 0,
        running: expected.running,
        projectedFinishMs: expected.endsAtMs,
        revision: Math.round(at / 1000),
      },
      devices: [],
      pendingRequests: [],
      recentMessages: [],
    };
    expect(snapshot).toEqual(expectedSnapshot);
    expect(Object.keys(snapshot)).toEqual(Object.keys(expectedSnapshot));
    expect(Object.keys(snapshot.timer)).toEqual(Object.keys(expectedSnapshot.timer));
  });

  it.each([
    ["its own session", "relay-room-a", 2],
    ["another session", "relay-room-b", 1],
  ])("is sent at once when the relay asks for it in %s", (_case, sessionId, sent) => {
    fixture = senderFixture([storedLink("a")]);
    const socket = fixture.sockets.last();
    socket.open();
    vi.advanceTimersByTime(300);
    socket.receive({ type: "request-snapshot" }, sessionId);
    // Anything else is ignored.
    socket.receive({ type: "heartbeat" }, "relay-room-a");
    socket.onmessage?.(new MessageEvent("message", { data: "{not json" }));
    expect(socket.sent.map((entry) => entry.at - NOW)).toEqual([0, 300].slice(0, sent));
  });
});

describe("ending and losing a link", () => {
  it("ends an open link with session-ended and closes its socket 100 ms later", () => {
    fixture = senderFixture([storedLink("a")]);
    const socket = fixture.sockets.last();
    socket.open();
    fixture.links.remove("a");
    expect(types(socket)).toEqual(["snapshot", "session-ended"]);
    expect(JSON.parse(socket.sent[1]!.frame).sessionId).toBe("relay-room-a");
    vi.advanceTimersByTime(99);
    expect(socket.readyState).toBe(1);
    vi.advanceTimersByTime(1);
    expect(socket.readyState).toBe(3);
    expect(JSON.parse(fixture.stored()!)).toEqual([]);
    vi.advanceTimersByTime(5_000);
    expect(types(socket)).toEqual(["snapshot", "session-ended"]);
    expect(fixture.sockets.sockets).toHaveLength(1);
  });

  it("reads reconnecting on a close and connects again 2 s later", () => {
    fixture = senderFixture([storedLink("a")]);
    fixture.sockets.last().open();
    fixture.sockets.last().drop();
    expect(fixture.connection()).toBe("reconnecting");
    vi.advanceTimersByTime(1_999);
    expect(fixture.sockets.sockets).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(fixture.sockets.sockets).toHaveLength(2);
    expect(fixture.connection()).toBe("connecting");
  });

  it("reads unavailable and stops retrying when the relay no longer has the room", () => {
    fixture = senderFixture([storedLink("a")]);
    const socket = fixture.sockets.last();
    socket.open();
    socket.closeWith(ROOM_UNAVAILABLE_CLOSE_CODE, "room-unavailable");
    expect(fixture.connection()).toBe("unavailable");
    vi.advanceTimersByTime(60_000);
    expect(fixture.sockets.sockets).toHaveLength(1);
    expect(fixture.connection()).toBe("unavailable");
    // Ending the link sends nothing into the lost room and leaves no link.
    fixture.links.remove("a");
    expect(types(socket)).toEqual(["snapshot"]);
    expect(fixture.linkedRooms()).toEqual([]);
  });

  it("removes a link that expired by the time it reconnects, opening no socket", () => {
    fixture = senderFixture([storedLink("a", { expiresAt: NOW + 1_000 })]);
    fixture.sockets.last().drop();
    vi.advanceTimersByTime(2_000);
    expect(fixture.sockets.sockets).toHaveLength(1);
    expect(fixture.linkedRooms()).toEqual([]);
    expect(JSON.parse(fixture.stored()!)).toEqual([]);
  });

  it("removes the link of a room that is gone, and waits while the rooms are unread", () => {
    fixture = senderFixture([storedLink("a"), storedLink("b")], null);
    expect(fixture.linkedRooms()).toEqual(["a", "b"]);
    expect(fixture.sockets.sockets).toHaveLength(0);
    fixture.setRooms([timerRoom("b")]);
    expect(fixture.linkedRooms()).toEqual(["b"]);
    expect(fixture.sockets.sockets.map((socket) => socket.url)).toEqual([
      cloudDisplayRoom("b").mediaSocketUrl,
    ]);
    fixture.sockets.last().open();
    fixture.setRooms([]);
    expect(fixture.linkedRooms()).toEqual([]);
    expect(types(fixture.sockets.last())).toEqual(["snapshot", "session-ended"]);
  });

  it("closes every socket on stop without session-ended and keeps the links", () => {
    fixture = senderFixture([storedLink("a"), storedLink("b")], [timerRoom("a"), timerRoom("b")]);
    fixture.sockets.sockets.forEach((socket) => socket.open());
    fixture.stop();
    vi.advanceTimersByTime(5_000);
    for (const socket of fixture.sockets.sockets) {
      expect(socket.readyState).toBe(3);
      expect(types(socket)).toEqual(["snapshot"]);
    }
    expect(fixture.sockets.sockets).toHaveLength(2);
    expect(fixture.linkedRooms()).toEqual(["a", "b"]);
  });
});
