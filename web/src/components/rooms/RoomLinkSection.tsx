// The room's internet display link arrives with the display links; until then the card holds its place.
import type { TimerRoom } from "../../stores/roomTimerStore";

export function RoomLinkSection(_props: { room: TimerRoom }) {
  return null;
}
