import { CollaborationBridge } from "../collaboration/CollaborationBridge";
import { RoomLinkSender } from "../rooms/RoomLinkSender";

// The desktop's main window takes part in its room and sends the room timers' display links
// while signed in. Mounted by the account gate, not the page's shell, so the connections
// outlive a change of page; a module of its own, so only a signed-in main window loads the
// room code.
export function MainWindowRoomSenders() {
  return (
    <>
      <CollaborationBridge />
      <RoomLinkSender />
    </>
  );
}
