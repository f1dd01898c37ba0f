import type { CollaborationPage, CollaborationPageState } from "../../stores/collaborationPage";
import { destructiveButton, plainButton } from "../consoles/buttons";
import { Modal } from "../ui/Modal";

export function EndRoomDialog({
  state,
  page,
}: {
  state: CollaborationPageState;
  page: CollaborationPage;
}) {
  if (!state.endDialogOpen) return null;
  return (
    <Modal title="End this collaboration room?" onClose={page.closeEndDialog}>
      <p className="mt-2 text-sm text-muted-foreground">
        Event lead, coordinator, operator and audience links will stop working immediately. Start a
        new room later to create new private links.
      </p>
      {state.error !== "" && (
        <p role="alert" className="mt-3 text-sm text-destructive">
          {state.error}
        </p>
      )}
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className={plainButton} onClick={page.closeEndDialog}>
          Keep room open
        </button>
        <button
          type="button"
          className={destructiveButton}
          disabled={state.busy}
          onClick={() => void page.end()}
        >
          {state.busy ? "Ending room…" : "End room"}
        </button>
      </div>
    </Modal>
  );
}
