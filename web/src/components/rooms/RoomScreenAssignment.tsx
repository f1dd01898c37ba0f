// Where one room timer appears: the monitor of the output that shows it, "Identify screen",
// and the warnings when no display, or not the assigned one, is connected.
import { useState } from "react";
import type { MonitorInfo } from "../../lib/monitors";
import type { Output } from "../../stores/outputsStore";
import {
  assignRoomScreen,
  identifyRoomScreen,
  roomMonitorLabel,
  roomOutput,
  roomScreenWarning,
} from "../../stores/roomScreens";
import type { TimerRoom } from "../../stores/roomTimerStore";
import { plainButton } from "../consoles/buttons";

const NOT_ASSIGNED = "";

const warningText = {
  "no-displays": "No display was detected. Connect a screen, then select Rescan.",
  disconnected:
    "The previously assigned screen is no longer connected. Choose another connected display.",
} as const;

interface RoomScreenAssignmentProps {
  room: TimerRoom;
  outputs: readonly Output[];
  monitors: readonly MonitorInfo[];
}

export function RoomScreenAssignment({ room, outputs, monitors }: RoomScreenAssignmentProps) {
  const [failure, setFailure] = useState<string | null>(null);
  const output = roomOutput(outputs, room.id);
  const monitorId = output?.monitorId ?? null;
  const listed = monitors.some((monitor) => monitor.id === monitorId);
  const warning = roomScreenWarning(output, monitors);

  return (
    <section className="grid gap-2 rounded-md border p-3">
      <h3 className="text-sm font-semibold">Screen assignment</h3>
      <p className="text-xs text-muted-foreground">
        {`This assignment changes only where ${room.name} appears. Other room timers continue independently.`}
      </p>
      <div className="flex flex-wrap items-center gap-2">
        <select
          aria-label={`${room.name} screen assignment`}
          className="min-w-0 flex-1 rounded-md border bg-background px-2 py-1.5 text-sm"
          value={listed && monitorId !== null ? monitorId : NOT_ASSIGNED}
          onChange={(event) => {
            setFailure(null);
            const chosen = event.target.value;
            assignRoomScreen(room.id, chosen === NOT_ASSIGNED ? null : chosen, outputs, monitors);
          }}
        >
          <option value={NOT_ASSIGNED}>Not assigned</option>
          {monitors.map((monitor) => (
            <option key={monitor.id} value={monitor.id}>
              {roomMonitorLabel(monitor)}
            </option>
          ))}
        </select>
        <button
          type="button"
          className={plainButton}
          disabled={output === undefined || monitorId === null}
          onClick={() => {
            if (output === undefined) return;
            setFailure(null);
            void identifyRoomScreen(output).then(setFailure);
          }}
        >
          Identify screen
        </button>
      </div>
      {warning !== null && <p className="text-sm text-timer-amber">{warningText[warning]}</p>}
      {failure !== null && (
        <p role="alert" className="text-sm text-destructive">
          {failure}
        </p>
      )}
    </section>
  );
}
