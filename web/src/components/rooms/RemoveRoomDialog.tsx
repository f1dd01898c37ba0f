// Asks before a room timer goes, since its screen and its internet link go with it.
import { removeRoom } from "../../stores/roomRemoval";
import type { TimerRoom } from "../../stores/roomTimerStore";
import { destructiveButton, plainButton } from "../consoles/buttons";
import { Modal } from "../ui/Modal";

export function RemoveRoomDialog({ room, onClose }: { room: TimerRoom; onClose: () => void }) {
  return (
    <Modal title={`Remove ${room.name}?`} onClose={onClose}>
      <p className="mt-2 text-sm text-muted-foreground">
        This removes the room timer, ends its internet display link and clears its screen
        assignment. Other rooms will not be affected.
      </p>
      <div className="mt-6 flex justify-end gap-2">
        <button type="button" className={plainButton} onClick={onClose}>
          Keep room
        </button>
        <button
          type="button"
          className={destructiveButton}
          onClick={() => {
            removeRoom(room.id);
            onClose();
          }}
        >
          Remove room
        </button>
      </div>
    </Modal>
  );
}
