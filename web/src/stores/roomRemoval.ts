// Removing a room timer: its internet display link ends first, every output showing it returns
// to the main timer, and only then does the room go, so nothing shows a room that is gone.
import { outputStore } from "./outputsStore";
import { roomDisplayLinks } from "./roomDisplayLinks";
import { roomTimerStore } from "./roomTimerStore";

export function removeRoom(roomId: string): void {
  roomDisplayLinks.remove(roomId);
  outputStore.assignRoomToOutput(roomId, null);
  roomTimerStore.remove(roomId);
}
