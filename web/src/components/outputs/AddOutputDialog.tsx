// "Add Output": a new output for a connected monitor no output holds yet, or the way to a
// network display link.
import { Link } from "@tanstack/react-router";
import type { MonitorInfo } from "../../lib/monitors";
import { outputStore, type Output } from "../../stores/outputsStore";
import { plainButton } from "../consoles/buttons";
import { Modal } from "../ui/Modal";
import { MonitorButton } from "./MonitorButton";
import { useMonitorList } from "./useMonitorList";

const badge = "rounded-full border px-2 py-0.5 text-xs";

export function AddOutputDialog({
  outputs,
  onClose,
}: {
  outputs: readonly Output[];
  onClose: () => void;
}) {
  const { monitors, scanning, rescan } = useMonitorList();
  const free = monitors.filter((monitor) => !outputs.some((o) => o.monitorId === monitor.id));

  const add = (monitor: MonitorInfo) => {
    const name = monitor.x === 0 && monitor.y === 0 ? "Main Display" : monitor.name;
    if (outputStore.addPhysicalOutput(monitor.id, name) !== null) onClose();
  };

  return (
    <Modal title="Add Output" onClose={onClose} className="max-w-lg">
      <p className="mt-2 text-sm text-muted-foreground">
        Select an available connected physical display to create a new output.
      </p>
      <section className="mt-4 rounded-md border p-3">
        <div className="flex items-center justify-between gap-2">
          <h3 className="font-medium">Physical Displays</h3>
          <span className={badge}>{scanning ? "Detecting" : `${free.length} available`}</span>
          <button type="button" className={plainButton} onClick={() => void rescan()}>
            Rescan displays
          </button>
        </div>
        <div className="mt-3 grid gap-2">
          {scanning ? (
            <p className="text-sm text-muted-foreground">Detecting connected displays…</p>
          ) : monitors.length === 0 ? (
            <p className="text-sm text-muted-foreground">No physical displays detected.</p>
          ) : free.length === 0 ? (
            <div className="text-sm">
              <p className="font-medium">All physical displays are assigned</p>
              <p className="text-muted-foreground">
                There are no unused physical displays available for a new output. Reassign an
                existing output if you want to use a different display.
              </p>
            </div>
          ) : (
            free.map((monitor) => (
              <MonitorButton
                key={monitor.id}
                monitor={monitor}
                badge="Select"
                onChoose={() => add(monitor)}
              />
            ))
          )}
        </div>
      </section>
      <section className="mt-4 rounded-md border p-3">
        <div className="flex items-center justify-between gap-2">
          <h3 className="font-medium">Network Display</h3>
          <span className={badge}>Available</span>
        </div>
        <p className="mt-2 text-sm text-muted-foreground">
          Use a secure, read-only HTTPS link on an iPad, phone, smart TV or laptop. The operator
          controller remains the only device that can change the timer.
        </p>
        <Link
          to="/collaboration"
          onClick={onClose}
          className="mt-2 inline-block text-sm text-primary underline"
        >
          Get audience display link
        </Link>
      </section>
    </Modal>
  );
}
