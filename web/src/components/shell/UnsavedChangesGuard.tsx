import { useBlocker, type ShouldBlockFn } from "@tanstack/react-router";
import { hasUnsavedChanges } from "../../lib/unsavedChanges";
import { ConfirmBox } from "../consoles/ConfirmBox";

// The one question before unsaved edits are dropped, on leaving a page or quitting.
export function DiscardChangesBox({
  onKeep,
  onDiscard,
}: {
  onKeep: () => void;
  onDiscard: () => void;
}) {
  return (
    <ConfirmBox
      title="Discard unsaved changes?"
      cancelLabel="Keep Editing"
      confirmLabel="Discard"
      destructive
      onCancel={onKeep}
      onConfirm={onDiscard}
    />
  );
}

// Leaving means another page; the browser's own leave question covers reloads and closes.
const leavesWithUnsavedChanges: ShouldBlockFn = ({ current, next }) =>
  current.pathname !== next.pathname && hasUnsavedChanges();

// Asks before a page with unsaved edits is left inside the program.
export function UnsavedChangesGuard() {
  const blocker = useBlocker({
    shouldBlockFn: leavesWithUnsavedChanges,
    enableBeforeUnload: hasUnsavedChanges,
    withResolver: true,
  });
  if (blocker.status !== "blocked") return null;
  return <DiscardChangesBox onKeep={blocker.reset} onDiscard={blocker.proceed} />;
}
