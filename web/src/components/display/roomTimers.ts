// The room timers that outputs can show. Room timers arrive with the rooms page; until then no
// room exists, so an output assigned to a room shows that its room is unavailable.
import type { RoomTimerView } from "./stageContent";

const noRooms: readonly RoomTimerView[] = Object.freeze([]);

export function useRoomTimerViews(): readonly RoomTimerView[] {
  return noRooms;
}
