import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RoomSnapshot } from "../lib/protocol";
import {
  ACTIVE_CLOUD_ROOM_KEY,
  createSnapshotSenderClaim,
  ROOM_UNAVAILABLE_CLOSE_CODE,
  type RoomDescriptor,
} from "../lib/room";
import { windowClock } from "../lib/windowClock";
import { fakeSockets, localRoom, ROOM_SESSION, type FakeSocket } from "../test/fakeSocket";
import { liveSession, sessionItem } from "../test/liveSession";
import { bridgeFixture, DESKTOP_DEVICE, START } from "../test/roomBridgeFixture";
import { teamMessage, timingRequest } from "../test/roomRequests";
import {
  COPY_FAILED,
  createCollaborationPage,
  END_NEEDS_CONNECTION,
  ENTER_RELAY_URL,
  SIGN_IN_TO_REPLACE,
} from "./collaborationPage";
import {
  createMediaInbox,
  dispatchInboxDecision,
  inboxItemCount,
  type MediaInbox,
} from "./mediaInbox";
import { initialQuizState } from "./quizModel";
import { initialTimerSnapshot, type TimerSnapshot } from "./timerSnapshot";

const cloudRoom: RoomDescriptor = {
  transport: "cloud",
  sessionId: "room-7f3a",
  port: 0,
  localAddress: "http://127.0.0.1:9",
  mediaUrl: "http://127.0.0.1:9/r/room-7f3a?role=media&token=m",
  protocolUrl: "http://127.0.0.1:9/r/room-7f3a?role=protocol&token=p",
  pastorUrl: "http://127.0.0.1:9/r/room-7f3a?role=pastor&token=e",
  observerUrl: "http://127.0.0.1:9/r/room-7f3a?role=observer&token=o",
  expiresInSeconds: 14_400,
  pin: "",
  mediaSocketUrl: "ws://127.0.0.1:9/ws/room-7f3a?token=m",
};

const account = {
  accessToken: "access-token",
  refreshToken: "refresh",
  expiresAt: 0,
  email: "media@example.org",
  organisationName: "Grace Church",
  organisationId: "org-1",
};

type Answers = Record<string, (args?: object) => unknown>;

function pageFixture(answers: Answers = {}, inbox: MediaInbox = createMediaInbox(vi.fn())) {
  const sockets = fakeSockets();
  const calls: [string, object | undefined][] = [];
  let timer: TimerSnapshot = { ...initialTimerSnapshot, revision: 1, endsAt: START + 600_000 };
  const announced: (RoomDescriptor | null)[] = [];
  const log = vi.fn();
  const adjust = vi.fn();
  const session = vi.fn(async () => account as typeof account | null);
  const claim = createSnapshotSenderClaim();
  const clipboard = { refuses: false, text: "" };
  const page = createCollaborationPage({
    isDesktopHost: () => true,
    async invoke(command, args) {
      calls.push([command, args]);
      const answer = answers[command];
      return answer === undefined ? null : answer(args);
    },
    getValidSession: session,
    openSocket: sockets.open,
    clock: windowClock,
    deviceId: DESKTOP_DEVICE,
    newId: () => "message-1",
    inbox,
    timer: { snapshot: () => timer, adjust },
    liveSession: {
      get: () => liveSession([sessionItem("a", { status: "current", title: "Welcome" })]),
      reorderUpcoming: () => true,
    },
    quiz: initialQuizState,
    log,
    announceRoom: (room) => announced.push(room),
    announceRoomStatus: () => {},
    claim,
    async writeClipboard(text) {
      if (clipboard.refuses) throw new Error("clipboard refused");
      clipboard.text = text;
    },
    confirm: () => true,
    isOnline: () => true,
    defaultRelayUrl: "https://relay.koravent.invalid",
  });
  return {
    page,
    sockets,
    calls,
    announced,
    log,
    adjust,
    session,
    claim,
    inbox,
    clipboard,
    commands: () => calls.map(([command]) => command),
    setTimer(next: Partial<TimerSnapshot>) {
      timer = { ...timer, ...next };
      page.stateChanged();
    },
  };
}

type Fixture = ReturnType<typeof pageFixture>;
let fixture: Fixture;

const snapshotsOf = (socket: FakeSocket) =>
  socket.sent
    .map((entry) => ({ at: entry.at - START, payload: JSON.parse(entry.frame).payload }))
    .filter((entry) => entry.payload.type === "snapshot")
    .map((entry) => ({ at: entry.at, snapshot: entry.payload.snapshot as RoomSnapshot }));

// Opens the page on a running local room and connects its socket.
async function openOnLocalRoom(inbox?: MediaInbox): Promise<FakeSocket> {
  fixture = pageFixture({ get_collaboration_room: () => localRoom }, inbox);
  await fixture.page.open();
  const socket = fixture.sockets.last();
  socket.open();
  return socket;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  sessionStorage.clear();
});
afterEach(() => {
  fixture?.page.dispose();
  vi.useRealTimers();
});

describe("opening the page", () => {
  it("shows a running local room in local mode, on its loopback socket, and starts nothing", async () => {
    await openOnLocalRoom();
    const state = fixture.page.getState();
    expect(state.room).toEqual(localRoom);
    expect(state.mode).toBe("local");
    expect(fixture.announced).toEqual([localRoom]);
    expect(fixture.sockets.last().url).toBe("ws://127.0.0.1:47000/ws/mediatoken?pin=482913");
    expect(fixture.commands()).not.toContain("start_collaboration_room");
  });

  it.each([
    ["a stored cloud room", JSON.stringify(cloudRoom), cloudRoom, JSON.stringify(cloudRoom)],
    ["a stored local room", JSON.stringify(localRoom), null, null],
    ["broken text", "{", null, null],
  ])(
    "without a local room takes %s as the current room or forgets it",
    async (_, stored, room, kept) => {
      sessionStorage.setItem(ACTIVE_CLOUD_ROOM_KEY, stored);
      fixture = pageFixture();
      await fixture.page.open();
      expect(fixture.page.getState().room).toEqual(room);
      expect(sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY)).toBe(kept);
    },
  );
});

describe("starting", () => {
  it.each([
    ["   ", ENTER_RELAY_URL],
    ["http://relay.example", "cloud relay URL must use HTTPS"],
    ["relay.example", "invalid relay URL"],
  ])(
    "in cloud mode with the relay field %j shows %j and calls no command",
    async (relayUrl, text) => {
      fixture = pageFixture();
      fixture.page.setRelayUrl(relayUrl);
      await fixture.page.start();
      expect(fixture.page.getState()).toMatchObject({ error: text, busy: false, room: null });
      expect(fixture.calls).toEqual([]);
    },
  );

  it("creates a relay room with the account's token and workspace, stores and announces it", async () => {
    fixture = pageFixture({ create_cloud_collaboration_room: () => cloudRoom });
    fixture.page.setRelayUrl("  http://127.0.0.1:9/base  ");
    await fixture.page.start();
    expect(fixture.calls).toEqual([
      [
        "create_cloud_collaboration_room",
        {
          relayUrl: "http://127.0.0.1:9/base",
          creationKey: "access-token",
          organisationId: "org-1",
          feature: "collaboration",
        },
      ],
    ]);
    expect(JSON.parse(sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY)!)).toEqual(cloudRoom);
    expect(fixture.announced).toEqual([cloudRoom]);
    expect(fixture.sockets.last().url).toBe(cloudRoom.mediaSocketUrl);
  });

  it("shows the relay's refusal as it came and keeps no room", async () => {
    const refusal = "Your account session has expired. Sign in again to create an internet room.";
    fixture = pageFixture({
      create_cloud_collaboration_room: () => Promise.reject(refusal),
    });
    await fixture.page.start();
    expect(fixture.page.getState()).toMatchObject({ error: refusal, room: null, busy: false });
    expect(sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY)).toBeNull();
  });
});

describe("replacing an unavailable room", () => {
  it("stops a local room before starting the new one, after checking the account", async () => {
    const next = { ...localRoom, sessionId: "fedcba9876543210fedcba9876543210", port: 47001 };
    let started = false;
    fixture = pageFixture({
      get_collaboration_room: () => localRoom,
      start_collaboration_room: () => {
        started = true;
        return next;
      },
    });
    await fixture.page.open();
    fixture.page.setStatus("unavailable");
    await fixture.page.replace();
    expect(started).toBe(true);
    expect(fixture.session).toHaveBeenCalledOnce();
    const lifecycle = fixture.commands().filter((command) => command.endsWith("_room"));
    expect(lifecycle).toEqual([
      "get_collaboration_room",
      "stop_collaboration_room",
      "start_collaboration_room",
    ]);
    expect(fixture.page.getState()).toMatchObject({ room: next, status: "reconnecting", chat: [] });
    expect(fixture.sockets.last().url).toBe("ws://127.0.0.1:47001/ws/mediatoken?pin=482913");
  });

  it("without a session replaces nothing", async () => {
    fixture = pageFixture({ get_collaboration_room: () => localRoom });
    await fixture.page.open();
    fixture.session.mockResolvedValue(null);
    await fixture.page.replace();
    expect(fixture.page.getState()).toMatchObject({ error: SIGN_IN_TO_REPLACE, room: localRoom });
    expect(fixture.commands()).toEqual(
      expect.not.arrayContaining(["stop_collaboration_room", "start_collaboration_room"]),
    );
  });
});

describe("ending", () => {
  it("keeps a cloud room whose socket is closed and asks to wait for Chat online", async () => {
    sessionStorage.setItem(ACTIVE_CLOUD_ROOM_KEY, JSON.stringify(cloudRoom));
    fixture = pageFixture();
    await fixture.page.open();
    fixture.page.openEndDialog();
    await fixture.page.end();
    expect(fixture.page.getState()).toMatchObject({
      room: cloudRoom,
      error: END_NEEDS_CONNECTION,
      endDialogOpen: true,
    });
    expect(sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY)).not.toBeNull();
  });

  it.each([
    [
      "its own socket",
      (socket: FakeSocket) => socket.closeWith(ROOM_UNAVAILABLE_CLOSE_CODE, "gone"),
    ],
    [
      "the bridge",
      (socket: FakeSocket) => {
        socket.drop();
        fixture.page.roomLost(cloudRoom.sessionId);
      },
    ],
  ])("forgets a cloud room the relay confirmed lost, heard through %s", async (_, loseRoom) => {
    sessionStorage.setItem(ACTIVE_CLOUD_ROOM_KEY, JSON.stringify(cloudRoom));
    fixture = pageFixture();
    await fixture.page.open();
    const socket = fixture.sockets.last();
    socket.open();
    loseRoom(socket);
    expect(fixture.page.getState()).toMatchObject({ status: "unavailable", roomLost: true });
    fixture.page.setStatus("reconnecting");
    expect(fixture.page.getState().status).toBe("unavailable");
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fixture.sockets.sockets).toHaveLength(1);

    fixture.page.openEndDialog();
    await fixture.page.end();
    expect(fixture.page.getState()).toMatchObject({ room: null, error: "", endDialogOpen: false });
    expect(sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY)).toBeNull();
    expect(fixture.announced.at(-1)).toBeNull();
    expect(socket.payloads().map((payload) => payload.type)).not.toContain("session-ended");
  });

  it("a lost notice for another room changes nothing", async () => {
    sessionStorage.setItem(ACTIVE_CLOUD_ROOM_KEY, JSON.stringify(cloudRoom));
    fixture = pageFixture();
    await fixture.page.open();
    fixture.page.roomLost("another-room");
    fixture.page.openEndDialog();
    await fixture.page.end();
    expect(fixture.page.getState()).toMatchObject({ room: cloudRoom, error: END_NEEDS_CONNECTION });
  });

  it("tells the relay room it ended, then forgets it after 150 ms", async () => {
    sessionStorage.setItem(ACTIVE_CLOUD_ROOM_KEY, JSON.stringify(cloudRoom));
    fixture = pageFixture();
    await fixture.page.open();
    const socket = fixture.sockets.last();
    socket.open();
    fixture.page.openEndDialog();
    const ending = fixture.page.end();
    expect(socket.payloads().at(-1)).toEqual({ type: "session-ended" });
    await vi.advanceTimersByTimeAsync(149);
    expect(fixture.page.getState().room).toEqual(cloudRoom);
    await vi.advanceTimersByTimeAsync(1);
    await ending;
    expect(fixture.page.getState()).toMatchObject({ room: null, endDialogOpen: false });
    expect(sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY)).toBeNull();
    expect(fixture.announced.at(-1)).toBeNull();
    expect(fixture.log).toHaveBeenCalledWith(
      "collaboration",
      "Collaboration room ended",
      "All active room links were disabled.",
      "Operator",
    );
  });
});

describe("the page's socket", () => {
  it("comes back after 1, 2, 4, 8, 10 and 10 seconds", async () => {
    await openOnLocalRoom();
    for (const delay of [1_000, 2_000, 4_000, 8_000, 10_000, 10_000]) {
      const opened = fixture.sockets.sockets.length;
      fixture.sockets.last().drop();
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(fixture.sockets.sockets).toHaveLength(opened);
      await vi.advanceTimersByTimeAsync(1);
      expect(fixture.sockets.sockets).toHaveLength(opened + 1);
    }
  });

  it("holds the window's snapshot job only while it is open", async () => {
    const socket = await openOnLocalRoom();
    expect(fixture.claim.isHeld()).toBe(true);
    socket.drop();
    expect(fixture.claim.isHeld()).toBe(false);
  });

  it("sends the page's values; a change inside the second leaves at its end, a request for one at once", async () => {
    const socket = await openOnLocalRoom();
    fixture.setTimer({ revision: 2 });
    fixture.setTimer({ revision: 3 });
    await vi.advanceTimersByTimeAsync(1_000);
    socket.receive({ type: "request-snapshot" });
    const sent = snapshotsOf(socket);
    expect(sent.map(({ at, snapshot }) => [at, snapshot.revision])).toEqual([
      [0, 1],
      [1_000, 3],
    ]);
    await vi.advanceTimersByTimeAsync(3_000);
    socket.receive({ type: "request-snapshot" });
    expect(snapshotsOf(socket).map(({ at }) => at)).toEqual([0, 1_000, 2_000, 4_000]);
    const { snapshot } = sent[0]!;
    expect(snapshot).toMatchObject({
      sessionId: ROOM_SESSION,
      roomName: "Sunday Service",
      timer: { programmeItemTitle: "Welcome" },
      pendingRequests: [],
    });
  });

  it("keeps the last 20 team messages once each and passes other devices' on to the inbox", async () => {
    const socket = await openOnLocalRoom();
    const message = (id: number, deviceId = "phone") =>
      teamMessage(`m${id}`, { sentBy: { deviceId, displayName: "Lead", role: "pastor" } });
    for (let id = 1; id <= 21; id += 1) {
      socket.receive({ type: "operational-message", message: message(id) });
    }
    socket.receive({ type: "operational-message", message: message(5) });
    socket.receive({ type: "operational-message", message: message(22, DESKTOP_DEVICE) });
    const chat = fixture.page.getState().chat.map((entry) => entry.id);
    expect(chat).toHaveLength(20);
    expect(chat[0]).toBe("m3");
    expect(chat.at(-1)).toBe("m22");
    expect(fixture.inbox.getState().messages.map((entry) => entry.id)).not.toContain("m22");
  });
});

describe("rooms stay apart", () => {
  const nextRoom: RoomDescriptor = {
    ...localRoom,
    sessionId: "fedcba9876543210fedcba9876543210",
    mediaSocketUrl: "ws://192.0.2.10:47000/ws/nexttoken?pin=105724",
  };

  it("after End and a new start, nothing of the old room is shown, sent or decided", async () => {
    const first = await openOnLocalRoom();
    const request = timingRequest("t-a");
    first.receive({ type: "operational-message", message: teamMessage("m-a") });
    first.receive({ type: "timing-request", request });
    expect(fixture.page.getState().chat).toHaveLength(1);
    await fixture.page.end();
    // The next local start hands back the new room.
    fixture = pageFixture({ start_collaboration_room: () => nextRoom }, fixture.inbox);
    fixture.page.setMode("local");
    await fixture.page.start();
    const next = fixture.sockets.last();
    next.open();

    expect(fixture.page.getState()).toMatchObject({ room: nextRoom, chat: [], heldRequest: null });
    expect(inboxItemCount(fixture.inbox.getState())).toBe(0);
    const { snapshot } = snapshotsOf(next).at(-1)!;
    expect(snapshot).toMatchObject({ sessionId: nextRoom.sessionId, recentMessages: [] });
    expect(snapshot.pendingRequests).toEqual([]);

    fixture.page.decideTiming(request, "approve");
    expect(fixture.adjust).not.toHaveBeenCalled();
    expect(next.payloads().map((payload) => payload.type)).not.toContain("timing-decision");
  });

  it("a message naming another room stays out of the chat", async () => {
    const socket = await openOnLocalRoom();
    socket.receive({
      type: "operational-message",
      message: teamMessage("m-x", { sessionId: nextRoom.sessionId }),
    });
    expect(fixture.page.getState().chat).toEqual([]);
    expect(inboxItemCount(fixture.inbox.getState())).toBe(0);
  });
});

describe("copying", () => {
  it("a copy that works clears the word of an earlier failed one", async () => {
    await openOnLocalRoom();
    const link = { label: "Event Lead", url: localRoom.pastorUrl };
    fixture.clipboard.refuses = true;
    await fixture.page.copyLink(link);
    expect(fixture.page.getState().error).toBe(COPY_FAILED);
    fixture.clipboard.refuses = false;
    await fixture.page.copyInvite(link);
    expect(fixture.page.getState()).toMatchObject({ error: "", copied: "invite:Event Lead" });
    expect(fixture.clipboard.text).toContain(localRoom.pastorUrl);
  });
});

describe("decisions", () => {
  it("a request decided in the panel leaves the page's snapshots", async () => {
    const bridge = bridgeFixture();
    const bridgeSocket = bridge.connect();
    const socket = await openOnLocalRoom(bridge.inbox);
    const request = timingRequest("panel-1");
    socket.receive({ type: "timing-request", request });
    bridgeSocket.receive({ type: "timing-request", request });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(snapshotsOf(socket).at(-1)!.snapshot.pendingRequests).toEqual([request]);

    dispatchInboxDecision({ kind: "timing", requestId: "panel-1", decision: "approve" });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(bridge.adjust).toHaveBeenCalledExactlyOnceWith(300);
    expect(fixture.page.getState().heldRequest).toBeNull();
    expect(snapshotsOf(socket).at(-1)!.snapshot.pendingRequests).toEqual([]);

    // The request echoed again, or inside another sender's snapshot, stays decided.
    socket.receive({ type: "timing-request", request });
    socket.receive({
      type: "snapshot",
      snapshot: { ...snapshotsOf(socket)[0]!.snapshot, pendingRequests: [request] },
    });
    expect(fixture.page.getState().heldRequest).toBeNull();
    expect(fixture.inbox.getState().timingRequests).toEqual([]);
    bridge.bridge.dispose();
  });

  it("a decision from another device's frame clears the held request", async () => {
    const socket = await openOnLocalRoom();
    socket.receive({ type: "timing-request", request: timingRequest("elsewhere") });
    expect(fixture.page.getState().heldRequest?.id).toBe("elsewhere");
    socket.receive({ type: "timing-decision", requestId: "elsewhere", decision: "decline" });
    expect(fixture.page.getState().heldRequest).toBeNull();
  });

  it("approves over its own socket once, and refuses while the socket is closed", async () => {
    const socket = await openOnLocalRoom();
    const request = timingRequest("page-1");
    socket.receive({ type: "timing-request", request });
    fixture.page.decideTiming(request, "approve");
    fixture.page.decideTiming(request, "approve");
    expect(fixture.adjust).toHaveBeenCalledExactlyOnceWith(300);
    const decisions = socket.payloads().filter((payload) => payload.type === "timing-decision");
    expect(decisions).toEqual([
      { type: "timing-decision", requestId: "page-1", decision: "approve" },
    ]);
    expect(fixture.page.getState().heldRequest).toBeNull();

    const later = timingRequest("page-2");
    socket.receive({ type: "timing-request", request: later });
    socket.drop();
    fixture.page.decideTiming(later, "approve");
    expect(fixture.page.getState().error).toBe(
      "The collaboration connection is unavailable. The timer was not changed.",
    );
    expect(fixture.inbox.getState().timingRequests.map((entry) => entry.id)).toEqual(["page-2"]);
  });
});
