// The room bridge of this window, wired to the real sockets, clock and stores: it follows the
// announced room, or the one the host runs or the session stored when it starts.
import { logActivity } from "../stores/activityLog";
import {
  ensureLiveSessionLoaded,
  getLiveSession,
  liveSessionStore,
  subscribeLiveSession,
} from "../stores/liveSessionStore";
import { mediaInbox, onInboxDecision } from "../stores/mediaInbox";
import { ensureQuizStarted, getQuizState, subscribeQuiz } from "../stores/quizStore";
import { startedTimerSnapshot, subscribeTimer, timerStore } from "../stores/timerStore";
import {
  announceRoomLost,
  announceRoomStatus,
  discoverRoom,
  hostDeviceId,
  onRoomChanged,
  snapshotSenderClaim,
} from "./room";
import { createRoomBridge, type RoomBridge, type RoomStateSources } from "./roomBridge";
import { windowClock } from "./windowClock";

// This window's timer, live programme and quiz, as both media sockets of the window see them.
export const windowRoomState: RoomStateSources = {
  timer: { snapshot: startedTimerSnapshot, adjust: (seconds) => timerStore.adjust(seconds) },
  liveSession: {
    get() {
      ensureLiveSessionLoaded();
      return getLiveSession();
    },
    reorderUpcoming: (orderedItemIds) => liveSessionStore.reorderUpcoming(orderedItemIds),
  },
  quiz() {
    ensureQuizStarted();
    return getQuizState();
  },
};

// Every change of the state the room is told about.
export function watchRoomState(changed: () => void): () => void {
  const stops = [subscribeTimer(changed), subscribeLiveSession(changed), subscribeQuiz(changed)];
  return () => stops.forEach((stop) => stop());
}

export function startRoomBridge(): { bridge: RoomBridge; stop: () => void } {
  const bridge = createRoomBridge({
    openSocket: (url) => new WebSocket(url),
    clock: windowClock,
    deviceId: hostDeviceId(),
    inbox: mediaInbox,
    ...windowRoomState,
    log: logActivity,
    announceStatus: announceRoomStatus,
    announceLost: announceRoomLost,
    claim: snapshotSenderClaim,
    onDecision: onInboxDecision,
  });

  // An announcement made while the host is still being asked is newer than its answer.
  let announced = false;
  let stopped = false;
  const stopWatchingRoom = onRoomChanged((room) => {
    announced = true;
    bridge.setRoom(room);
  });
  void discoverRoom().then((room) => {
    if (!stopped && !announced) bridge.setRoom(room);
  });
  const stopWatchingState = watchRoomState(() => bridge.stateChanged());

  return {
    bridge,
    stop() {
      stopped = true;
      stopWatchingRoom();
      stopWatchingState();
      bridge.dispose();
    },
  };
}
