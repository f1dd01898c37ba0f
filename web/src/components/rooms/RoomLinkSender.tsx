import { useEffect } from "react";
import { startWindowRoomLinkSender } from "../../lib/windowRoomLinkSender";

// Sends the room timers to their internet display links while mounted; draws nothing.
export function RoomLinkSender() {
  useEffect(() => startWindowRoomLinkSender(), []);
  return null;
}
