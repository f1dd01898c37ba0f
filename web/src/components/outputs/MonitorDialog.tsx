// "Change Display": pick the monitor an output uses; a monitor held by another output is
// transferred only after the operator confirms.
import { useState } from "react";
import type { MonitorInfo } from "../../lib/monitors";
import type { Output } from "../../stores/outputsStore";
import { plainButton } from "../consoles/buttons";
import { ConfirmBox } from "../consoles/ConfirmBox";
import { Modal } from "../ui/Modal";
import { assignDisplay } from "./assignDisplay";
import { MonitorButton } from "./MonitorButton";
import { useMonitorList } from "./useMonitorList";

interface MonitorDialogProps {
  output: Output;
  outputs: readonly Output[];
  onClose: () => void;
}

export function MonitorDialog({ output, outputs, onClose }: MonitorDialogProps) {
  const { monitors, scanning, rescan } = useMonitorList();
  const [transfer, setTransfer] = useState<{
    monitor: MonitorInfo;
    holder: Output;
  } | null>(null);
  const holderOf = (monitor: MonitorInfo) =>
    outputs.find((other) => other.id !== output.id && other.monitorId === monitor.id);

  const assign = async (monitor: MonitorInfo, holder: Output | undefined) => {
    await assignDisplay(output, monitor.id, holder);
    setTransfer(null);
    onClose();
  };

  const choose = (monitor: MonitorInfo) => {
    const holder = holderOf(monitor);
    if (holder) setTransfer({ monitor, holder });
    else void assign(monitor, undefined);
  };

  return (
    <Modal title="Change Display" onClose={onClose} className="max-w-lg">
      <p className="mt-2 text-sm text-muted-foreground">
        Choose the physical monitor used by {output.name}. Assigned monitors can be transferred
        after confirmation.
      </p>
      <button type="button" className={`${plainButton} mt-4`} onClick={() => void rescan()}>
        {scanning ? "Scanning…" : "Rescan displays"}
      </button>
      <div className="mt-4 grid gap-2">
        {!scanning && monitors.length === 0 && (
          <p className="text-sm text-muted-foreground">No physical displays detected.</p>
        )}
        {monitors.map((monitor) => {
          const current = monitor.id === output.monitorId;
          const holder = holderOf(monitor);
          return (
            <MonitorButton
              key={monitor.id}
              monitor={monitor}
              badge={current ? "Current" : holder ? `Assigned to ${holder.name}` : "Available"}
              disabled={current}
              onChoose={() => choose(monitor)}
            />
          );
        })}
      </div>
      {transfer && (
        <ConfirmBox
          title="Transfer this display?"
          text={`${transfer.monitor.name} is assigned to ${transfer.holder.name}. Transferring it will turn that output off and leave it unassigned.`}
          confirmLabel="Transfer display"
          onCancel={() => setTransfer(null)}
          onConfirm={() => void assign(transfer.monitor, transfer.holder)}
        />
      )}
    </Modal>
  );
}
