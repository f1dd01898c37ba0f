// The Output Manager ("/outputs"): every stage output of this computer as a card, the repair
// notice after duplicate assignments were mended, and the dialogs to add outputs, change
// displays, preview and style them.
import { useState } from "react";
import { useOutputsState, outputStore, type Output } from "../../stores/outputsStore";
import { useTimer } from "../../stores/timerStore";
import { confirmButton, plainButton } from "../consoles/buttons";
import { OutputCanvas } from "../display/OutputCanvas";
import { OutputSettingsDialog } from "../display/OutputSettingsDialog";
import { useRoomTimerViews } from "../../stores/roomTimerStore";
import { AppShell } from "../shell/AppShell";
import { Modal } from "../ui/Modal";
import { AddOutputDialog } from "./AddOutputDialog";
import { OutputCard, type CardDialog } from "./OutputCard";
import { MonitorDialog } from "./MonitorDialog";
import { repairNoticeText } from "./outputTexts";
import { useMonitorList } from "./useMonitorList";

export function OutputManagerPage() {
  const state = useOutputsState();
  const { monitors } = useMonitorList();
  const rooms = useRoomTimerViews();
  const timer = useTimer();
  const mainLive = timer.state === "running" || timer.state === "overtime";
  const [adding, setAdding] = useState(false);
  const [dialog, setDialog] = useState<{ kind: CardDialog; id: string } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const repairs = state.assignmentRepairs ?? 0;
  const open: Output | undefined = state.outputs.find((output) => output.id === dialog?.id);
  const close = () => setDialog(null);

  return (
    <AppShell>
      <div className="mx-auto grid max-w-5xl gap-4 p-6">
        <header className="flex flex-wrap items-start justify-between gap-3">
          <div>
            <h1 className="text-2xl font-bold">Outputs</h1>
            <p className="text-muted-foreground">Manage where your live timer is displayed.</p>
          </div>
          <button type="button" className={confirmButton} onClick={() => setAdding(true)}>
            Add output
          </button>
        </header>

        {repairs > 0 && (
          <div
            role="status"
            className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-amber-500/50 bg-amber-500/10 p-3 text-sm"
          >
            <p>{repairNoticeText(repairs)}</p>
            <button
              type="button"
              className={plainButton}
              onClick={() => outputStore.clearAssignmentRepairNotice()}
            >
              Dismiss
            </button>
          </div>
        )}
        {error !== null && (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        )}

        {state.outputs.map((output) => (
          <OutputCard
            key={output.id}
            output={output}
            monitors={monitors}
            rooms={rooms}
            mainLive={mainLive}
            onDialog={(kind) => setDialog({ kind, id: output.id })}
            onError={setError}
          />
        ))}
      </div>

      {adding && <AddOutputDialog outputs={state.outputs} onClose={() => setAdding(false)} />}
      {open && dialog?.kind === "monitor" && (
        <MonitorDialog output={open} outputs={state.outputs} onClose={close} />
      )}
      {open && dialog?.kind === "preview" && (
        <Modal title={`${open.name} — Preview`} onClose={close} className="max-w-3xl">
          <p className="mt-2 text-sm text-muted-foreground">
            Exactly what this output is showing right now.
          </p>
          <div className="mt-4 aspect-video overflow-hidden rounded-md border">
            <OutputCanvas outputId={open.id} variant="preview" />
          </div>
        </Modal>
      )}
      <OutputSettingsDialog
        output={open && dialog?.kind === "settings" ? open : null}
        onClose={close}
      />
    </AppShell>
  );
}
