// The "Clear local data" block at the bottom of the settings page's Data section.
import { useState } from "react";
import { clearLocalData } from "../../lib/backup";
import { destructiveButton, plainButton } from "../consoles/buttons";
import { SessionActiveNotice } from "./SessionActiveNotice";
import { useSessionActive } from "./useSessionActive";

export function ClearLocalDataBlock() {
  const sessionActive = useSessionActive();
  const [confirming, setConfirming] = useState(false);

  return (
    <div className="space-y-3">
      <h3 className="text-base font-semibold">Clear local data</h3>
      <p className="text-sm text-muted-foreground">
        Permanently removes programmes, templates, sessions and settings stored on this device.
      </p>
      {sessionActive ? (
        <SessionActiveNotice text="End the active session before clearing Koravent data." />
      ) : confirming ? (
        <div className="space-y-3 rounded-md border border-destructive/40 p-4">
          <p className="font-semibold">Clear all local data?</p>
          <p className="text-sm text-muted-foreground">
            This will permanently remove locally stored programmes, templates, sessions and settings
            from this device. This cannot be undone.
          </p>
          <div className="flex flex-wrap gap-2">
            <button type="button" className={plainButton} onClick={() => setConfirming(false)}>
              Cancel
            </button>
            <button
              type="button"
              className={destructiveButton}
              onClick={() => void clearLocalData()}
            >
              Clear data
            </button>
          </div>
        </div>
      ) : (
        <button type="button" className={destructiveButton} onClick={() => setConfirming(true)}>
          Clear local data
        </button>
      )}
    </div>
  );
}
