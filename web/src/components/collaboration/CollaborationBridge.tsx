import { useEffect, useState } from "react";
import type { RoomBridge } from "../../lib/roomBridge";
import { startRoomBridge } from "../../lib/windowRoomBridge";
import { RoomNotificationCard } from "./RoomNotificationCard";

// The main window's part in its own room, for as long as it is mounted: the connection itself
// lives in the bridge; this shows its notification card.
export function CollaborationBridge() {
  const [bridge, setBridge] = useState<RoomBridge | null>(null);
  useEffect(() => {
    const running = startRoomBridge();
    setBridge(running.bridge);
    return () => {
      running.stop();
      setBridge(null);
    };
  }, []);
  return bridge === null ? null : <RoomNotificationCard bridge={bridge} />;
}
