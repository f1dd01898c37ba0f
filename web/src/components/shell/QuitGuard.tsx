import { useEffect, useState } from "react";
import { checkAppRun } from "../../lib/appRun";
import { currentWindowLabel, listen } from "../../lib/host";
import { closeStep, quitApplication, type CloseStep } from "../../lib/quitApplication";
import { ConfirmBox } from "../consoles/ConfirmBox";
import { DiscardChangesBox } from "./UnsavedChangesGuard";

// The host sends this to the main window's page, instead of closing, while the page listens.
export const CLOSE_REQUESTED_EVENT = "window:close-requested";

type Question = Exclude<CloseStep, "quit">;

// Owns the close of the desktop program's main window: unsaved edits and live work are asked
// about first, and a quit the host refuses is told in the window. Every other window, and a
// plain browser, has no close to guard.
export function QuitGuard() {
  const [asking, setAsking] = useState<Question | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const quit = () => {
    void quitApplication().then((outcome) => setFailure(outcome.ok ? null : outcome.error));
  };
  // The page behind a question stays as it is, edits included, until the answer.
  const answerClose = (editsDiscarded: boolean) => {
    setFailure(null);
    const step = closeStep(editsDiscarded);
    if (step === "quit") {
      setAsking(null);
      quit();
    } else setAsking(step);
  };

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
        stopListening = listen(CLOSE_REQUESTED_EVENT, () => answerClose(false));
      });
    return () => {
      active = false;
      stopListening?.();
    };
  }, []);

  return (
    <>
      {failure !== null && (
        <p
          role="alert"
          className="fixed left-1/2 top-4 z-50 -translate-x-1/2 rounded-lg border border-destructive bg-popover px-4 py-3 text-sm font-medium text-destructive shadow-xl"
        >
          {failure}
        </p>
      )}
      {asking === "ask-discard" && (
        <DiscardChangesBox onKeep={() => setAsking(null)} onDiscard={() => answerClose(true)} />
      )}
      {asking === "ask-end-session" && (
        <ConfirmBox
          title="End the current session and quit?"
          text="Koravent is still timing. Quitting will end the current timer, close every display, and finish the active programme session."
          cancelLabel="Keep Koravent Open"
          confirmLabel="End Session & Quit"
          destructive
          onCancel={() => setAsking(null)}
          onConfirm={() => {
            setAsking(null);
            quit();
          }}
        />
      )}
    </>
  );
}
