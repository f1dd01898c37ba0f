// Offers an update that the shell's automatic check found, unless the operator chose "Later"
// on this page, the timer counts or a programme is live, another dialog is open first, or
// another place is busy with an update (the sidebar's dialog open, an install running).
import { useState } from "react";
import { useAutomaticUpdateCheck } from "../../lib/useAutomaticUpdateCheck";
import { useUpdateHold } from "../../lib/useUpdateHold";
import { useUpdateInstall } from "../../lib/useUpdateInstall";
import { useAutomaticUpdateHeld } from "../../stores/updatePlaces";
import { availableTitle } from "../../lib/updateTexts";
import { Modal } from "../ui/Modal";
import { primaryButton, secondaryButton } from "./buttonStyles";
import { UpdateProgress } from "./UpdateProgress";

const FAILURE_TEXT =
  "The update could not be installed. Check your internet connection and try again.";

export function AutoUpdateDialog({ waiting }: { waiting: boolean }) {
  const update = useAutomaticUpdateCheck();
  const hold = useUpdateHold();
  const [later, setLater] = useState(false);
  const otherPlaceBusy = useAutomaticUpdateHeld();
  const { installing, progress, error, install } = useUpdateInstall(FAILURE_TEXT, false);

  if (update === null || later) return null;
  if (!installing && (hold.automatic || waiting || otherPlaceBusy)) return null;

  const hide = () => {
    if (!installing) setLater(true);
  };
  return (
    <Modal title={availableTitle(update.version)} onClose={hide} className="max-w-lg">
      <p className="mt-2 text-sm text-muted-foreground">
        Update now to get the latest fixes and improvements. Koravent will reopen when the
        installation is complete.
      </p>
      {update.notes !== null && (
        <div className="mt-4 max-h-48 overflow-y-auto whitespace-pre-wrap rounded-md border p-3 text-sm">
          {update.notes}
        </div>
      )}
      {installing && <UpdateProgress progress={progress} />}
      {error !== null && (
        <p role="alert" className="mt-4 text-sm text-destructive">
          {error}
        </p>
      )}
      <div className="mt-6 flex justify-end gap-2">
        <button type="button" onClick={hide} disabled={installing} className={secondaryButton}>
          Later
        </button>
        <button
          type="button"
          onClick={() => void install(update.version)}
          disabled={installing}
          className={primaryButton}
        >
          {installing ? "Updating…" : "Update now"}
        </button>
      </div>
    </Modal>
  );
}
