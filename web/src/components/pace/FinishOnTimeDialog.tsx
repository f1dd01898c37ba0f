import { useId, useState } from "react";
import { buildRecoveryPlan, type RecoveryChange } from "../../lib/eventPace";
import { formatDurationClock } from "../../lib/programmeTime";
import type { LiveSession } from "../../stores/liveSessionModel";
import { minutesFor } from "./paceInputs";
import { Modal } from "../ui/Modal";
import { plainButton, primaryButton } from "./PaceModal";
import { RefusedPlanNotice } from "./RefusedPlanNotice";

// Less than a minute is not worth a plan of its own.
const SMALLEST_REQUEST_SECONDS = 60;

interface FinishOnTimeDialogProps {
  session: LiveSession;
  delaySeconds: number;
  minutes: string;
  onMinutesChange: (minutes: string) => void;
  // Applies approved changes; gives whether the session took them.
  onApprove: (changes: readonly RecoveryChange[]) => boolean;
  onClose: () => void;
}

// The seconds asked for by the minutes field; a field that holds no number asks for none.
export function requestedSeconds(minutes: string): number {
  const value = minutes.trim() === "" ? NaN : Number(minutes);
  return Number.isFinite(value) ? Math.max(0, Math.round(value * 60)) : 0;
}

export function FinishOnTimeDialog({
  session,
  delaySeconds,
  minutes,
  onMinutesChange,
  onApprove,
  onClose,
}: FinishOnTimeDialogProps) {
  const fieldId = useId();
  const [refused, setRefused] = useState(false);
  const requested = requestedSeconds(minutes);
  const plan = buildRecoveryPlan(session, requested);
  const canApprove = plan.changes.length > 0 && requested >= SMALLEST_REQUEST_SECONDS;

  return (
    <Modal title="Event Pace" onClose={onClose} className="max-w-lg">
      <div className="mt-1 flex items-start justify-between gap-4">
        <p className="text-xl font-bold">Help me finish on time</p>
        <button type="button" className={plainButton} onClick={onClose}>
          Close
        </button>
      </div>
      <p className="mt-2 text-sm text-muted-foreground">
        Choose how much time to recover. Koravent will use only upcoming Flexible and Optional
        activities. Protected activities are never changed.
      </p>

      <div className="mt-4 grid gap-3 sm:grid-cols-2">
        <button
          type="button"
          className="rounded-md border p-3 text-left hover:bg-accent"
          onClick={() => onMinutesChange(String(minutesFor(delaySeconds)))}
        >
          <span className="block font-medium">Return to planned finish</span>
          <span className="block text-sm text-muted-foreground">
            Recover {formatDurationClock(Math.max(SMALLEST_REQUEST_SECONDS, delaySeconds))}
          </span>
        </button>
        <div className="rounded-md border p-3">
          <label htmlFor={fieldId} className="block font-medium">
            Recover a specific amount
          </label>
          <div className="mt-1 flex items-center gap-2 text-sm">
            <input
              id={fieldId}
              type="number"
              min={1}
              max={240}
              value={minutes}
              onChange={(event) => onMinutesChange(event.target.value)}
              className="w-20 rounded-md border bg-background px-2 py-1"
            />
            <span>minutes</span>
          </div>
        </div>
      </div>

      <section className="mt-4 text-sm">
        <div className="flex justify-between font-medium">
          <h3>Proposed changes</h3>
          <span>Recover {formatDurationClock(plan.recoveredSeconds)}</span>
        </div>
        {plan.changes.length === 0 ? (
          <p className="mt-2 text-muted-foreground">
            No safe changes are available from the remaining programme.
          </p>
        ) : (
          <ul className="mt-2 space-y-1">
            {plan.changes.map((change) => (
              <li key={change.itemId} className="flex justify-between gap-3">
                <span className="truncate">{change.title}</span>
                <span className="shrink-0 font-mono">
                  {formatDurationClock(change.fromSeconds)} →{" "}
                  {formatDurationClock(change.toSeconds)}
                  {change.action === "skip" ? " · Skip" : ""}
                </span>
              </li>
            ))}
          </ul>
        )}
        {plan.remainingDelaySeconds > 0 && (
          <p className="mt-2 text-muted-foreground">
            {formatDurationClock(plan.remainingDelaySeconds)} cannot be recovered without touching
            protected time.
          </p>
        )}
      </section>

      {refused && <RefusedPlanNotice />}
      <div className="mt-6 flex justify-end gap-2">
        <button type="button" className={plainButton} onClick={onClose}>
          Keep current plan
        </button>
        <button
          type="button"
          className={primaryButton}
          disabled={!canApprove}
          onClick={() => {
            const taken = onApprove(plan.changes);
            setRefused(!taken);
            if (taken) onClose();
          }}
        >
          Approve and apply
        </button>
      </div>
      <p className="mt-4 text-xs text-muted-foreground">
        The current timer is never altered. This approval and every allocation change are recorded
        in Activity and the final report.
      </p>
    </Modal>
  );
}
