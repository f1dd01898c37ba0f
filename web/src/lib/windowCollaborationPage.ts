// The collaboration page's state wired to this window: the host, the account, real sockets and
// timers, the stores it describes to the room, the bridge's status and the browser's network.
import { getValidSession } from "../stores/accountClient";
import { logActivity } from "../stores/activityLog";
import { createCollaborationPage, type CollaborationPage } from "../stores/collaborationPage";
import { mediaInbox } from "../stores/mediaInbox";
import { invoke, isDesktopHost } from "./host";
import { randomUuid } from "./randomId";
import {
  announceRoom,
  announceRoomStatus,
  defaultRelayUrl,
  hostDeviceId,
  onRoomLost,
  ROOM_STATUS_EVENT,
  snapshotSenderClaim,
  type BridgeStatus,
} from "./room";
import { windowClock } from "./windowClock";
import { watchRoomState, windowRoomState } from "./windowRoomBridge";

const isBridgeStatus = (value: unknown): value is BridgeStatus =>
  value === "connected" || value === "reconnecting" || value === "unavailable";

export function startCollaborationPage(): { page: CollaborationPage; stop: () => void } {
  const page = createCollaborationPage({
    isDesktopHost,
    invoke: (command, args) => invoke<unknown>(command, args),
    getValidSession,
    openSocket: (url) => new WebSocket(url),
    clock: windowClock,
    deviceId: hostDeviceId(),
    newId: randomUuid,
    inbox: mediaInbox,
    ...windowRoomState,
    log: logActivity,
    announceRoom,
    announceRoomStatus,
    claim: snapshotSenderClaim,
    writeClipboard: (text) => navigator.clipboard.writeText(text),
    confirm: (question) => window.confirm(question),
    isOnline: () => navigator.onLine,
    defaultRelayUrl,
  });

  const onStatus = (event: Event) => {
    const { detail } = event as CustomEvent<unknown>;
    if (isBridgeStatus(detail)) page.setStatus(detail);
  };
  const onOnline = () => page.setOnline(true);
  const onOffline = () => page.setOnline(false);
  window.addEventListener(ROOM_STATUS_EVENT, onStatus);
  window.addEventListener("online", onOnline);
  window.addEventListener("offline", onOffline);
  const stopWatchingState = watchRoomState(() => page.stateChanged());
  // The bridge may hear the relay's final answer first.
  const stopWatchingLost = onRoomLost((sessionId) => page.roomLost(sessionId));
  void page.open();

  return {
    page,
    stop() {
      window.removeEventListener(ROOM_STATUS_EVENT, onStatus);
      window.removeEventListener("online", onOnline);
      window.removeEventListener("offline", onOffline);
      stopWatchingState();
      stopWatchingLost();
      page.dispose();
    },
  };
}
