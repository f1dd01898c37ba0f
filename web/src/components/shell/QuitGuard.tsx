import { useEffect, useState } from "react";
import { checkAppRun } from "../../lib/appRun";
import { currentWindowLabel, listen } from "../../lib/host";
import { quitApplication } from "../../lib/quitApplication";
import { ensureLiveSessionLoaded, getActiveLiveSession } from "../../stores/liveSessionStore";
import { ensureTimerStarted, getTimerSnapshot } from "../../stores/timerStore";
import { ConfirmBox } from "../consoles/ConfirmBox";

// The host sends this to the main window's page, instead of closing, while the page listens.
export const CLOSE_REQUESTED_EVENT = "window:close-requested";

function somethingIsLive(): boolean {
  ensureTimerStarted();
  ensureLiveSessionLoaded();
  return getTimerSnapshot().live || getActiveLiveSession() !== null;
}

function quit() {
  quitApplication().catch((reason: unknown) => console.error("[Koravent] Quit failed:", reason));
}

// Owns the close of the desktop program's main window: while anything is live it asks first.
// Every other window, and a plain browser, has no close to guard.
export function QuitGuard() {
  const [asking, setAsking] = useState(false);

  useEffect(() => {
    if (currentWindowLabel() !== "main") return;
    let active = true;
    let stopListening: (() => void) | null = null;
    // The guard is installed even when the run check fails: a main window that cannot be
    // closed cleanly could leave undecorated displays on stage with nothing to end them.
    void checkAppRun()
      .catch((reason: unknown) => console.error("[Koravent] Run check failed:", reason))
      .then(() => {
        if (!active) return;
        stopListening = listen(CLOSE_REQUESTED_EVENT, () => {
          if (somethingIsLive()) setAsking(true);
          else quit();
        });
      });
    return () => {
      active = false;
      stopListening?.();
    };
  }, []);

  if (!asking) return null;
  return (
    <ConfirmBox
      title="End the current session and quit?"
      text="Koravent is still timing. Quitting will end the current timer, close every display, and finish the active programme session."
      cancelLabel="Keep Koravent Open"
      confirmLabel="End Session & Quit"
      destructive
      onCancel={() => setAsking(false)}
      onConfirm={() => {
        setAsking(false);
        quit();
      }}
    />
  );
}
