// The display link sender of this window, wired to the real sockets, clock, links and room
// timers. The room timers are read from storage first, so restored links of existing rooms
// reconnect instead of being taken for links of rooms that are gone.
import { onRoomDisplayEnd, roomDisplayLinks } from "../stores/roomDisplayLinks";
import {
  ensureRoomTimersStarted,
  getRoomTimers,
  roomTimersStarted,
  subscribeRoomTimers,
} from "../stores/roomTimerStore";
import { hostDeviceId } from "./room";
import { startRoomLinkSender } from "./roomLinkSender";
import { windowClock } from "./windowClock";

export function startWindowRoomLinkSender(): () => void {
  ensureRoomTimersStarted();
  return startRoomLinkSender({
    openSocket: (url) => new WebSocket(url),
    clock: windowClock,
    deviceId: hostDeviceId,
    links: roomDisplayLinks,
    rooms: () => (roomTimersStarted() ? getRoomTimers().rooms : null),
    subscribeRooms: subscribeRoomTimers,
    onEnd: onRoomDisplayEnd,
  });
}
