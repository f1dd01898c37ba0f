// Ends every room connection of this window when the account goes away or changes, so no room
// outlives the account that opened it.
import { mediaInbox } from "../stores/mediaInbox";
import { getRoomDisplayLinks, roomDisplayLinks } from "../stores/roomDisplayLinks";
import { invoke, isDesktopHost } from "./host";
import { ACTIVE_CLOUD_ROOM_KEY, announceRoom } from "./room";
import { removeSession } from "./storage";

function endRoomDisplayLinks(): void {
  for (const link of getRoomDisplayLinks()) roomDisplayLinks.remove(link.timerRoomId);
}

export function endRoomConnections(): void {
  endRoomDisplayLinks();
  removeSession(ACTIVE_CLOUD_ROOM_KEY);
  // The room client closes its socket when it hears there is no room; the inbox forgets the
  // room's messages and requests even when no room client is running to hear it.
  announceRoom(null);
  mediaInbox.keepRoom(null);
  // A room that is already stopped, or a host that refuses, leaves nothing more to end.
  if (isDesktopHost()) invoke("stop_collaboration_room").catch(() => {});
}
