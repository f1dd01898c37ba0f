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
  announceRoomStatus,
  discoverRoom,
  hostDeviceId,
  onRoomChanged,
  snapshotSenderClaim,
} from "./room";
import { createRoomBridge, type RoomBridge } from "./roomBridge";
import { windowClock } from "./roomSender";

export function startRoomBridge(): { bridge: RoomBridge; stop: () => void } {
  const bridge = createRoomBridge({
    openSocket: (url) => new WebSocket(url),
    clock: windowClock,
    deviceId: hostDeviceId(),
    inbox: mediaInbox,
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
    log: logActivity,
    announceStatus: announceRoomStatus,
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
  const stateChanged = () => bridge.stateChanged();
  const stopWatchingState = [
    subscribeTimer(stateChanged),
    subscribeLiveSession(stateChanged),
    subscribeQuiz(stateChanged),
  ];

  return {
    bridge,
    stop() {
      stopped = true;
      stopWatchingRoom();
      stopWatchingState.forEach((stop) => stop());
      bridge.dispose();
    },
  };
}
