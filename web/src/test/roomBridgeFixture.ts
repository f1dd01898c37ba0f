// Test support: a room bridge over fake sockets, the fake clock and stub stores, with what
// it announced and asked of the timer and the live programme.
import { vi } from "vitest";
import { createSnapshotSenderClaim, type BridgeStatus } from "../lib/room";
import { createRoomBridge } from "../lib/roomBridge";
import { windowClock } from "../lib/windowClock";
import { createMediaInbox, onInboxDecision, type MediaInbox } from "../stores/mediaInbox";
import { initialQuizState } from "../stores/quizModel";
import { initialTimerSnapshot, type TimerSnapshot } from "../stores/timerSnapshot";
import { fakeSockets, localRoom, type FakeSocket } from "./fakeSocket";
import { liveSession, sessionItem } from "./liveSession";

export const START = 1_760_000_000_000;
export const DESKTOP_DEVICE = "3b9e1c52-8d47-4a6f-b210-9c8d7e6f5a43";

// Tests that read the clock set it to START first. The inbox may be the window's own, for pages that show it.
export function bridgeFixture(windowInbox?: MediaInbox) {
  const sockets = fakeSockets();
  const log = vi.fn();
  const inbox = windowInbox ?? createMediaInbox(log);
  let timer: TimerSnapshot = { ...initialTimerSnapshot, revision: 1, endsAt: START + 600_000 };
  const adjust = vi.fn();
  const reorderUpcoming = vi.fn(() => true);
  const statuses: { at: number; status: BridgeStatus }[] = [];
  const lostRooms: string[] = [];
  const claim = createSnapshotSenderClaim();
  const bridge = createRoomBridge({
    openSocket: sockets.open,
    clock: windowClock,
    deviceId: DESKTOP_DEVICE,
    inbox,
    timer: { snapshot: () => timer, adjust },
    liveSession: {
      get: () => liveSession([sessionItem("a", { status: "current" })]),
      reorderUpcoming,
    },
    quiz: initialQuizState,
    log,
    announceStatus: (status) => statuses.push({ at: Date.now(), status }),
    announceLost: (sessionId) => lostRooms.push(sessionId),
    claim,
    onDecision: onInboxDecision,
  });
  return {
    sockets,
    log,
    inbox,
    adjust,
    reorderUpcoming,
    statuses,
    lostRooms,
    claim,
    bridge,
    setTimer(next: Partial<TimerSnapshot>) {
      timer = { ...timer, ...next };
      bridge.stateChanged();
    },
    // Sets the room and opens its socket.
    connect(): FakeSocket {
      bridge.setRoom(localRoom);
      sockets.last().open();
      return sockets.last();
    },
  };
}
