import { useState } from "react";
import type { RecoveryChange, RecoveryPlan } from "../../lib/eventPace";
import { formatDurationClock } from "../../lib/programmeTime";
import { Modal } from "../ui/Modal";
import { plainButton, primaryButton } from "./PaceModal";
import { RefusedPlanNotice } from "./RefusedPlanNotice";

// Below a minute of projected delay there is nothing worth recovering.
const RECOVERY_THRESHOLD_SECONDS = 60;

interface EventPaceCardProps {
  delaySeconds: number;
  plan: RecoveryPlan;
  // Applies approved changes; gives whether the session took them.
  onApprove: (changes: readonly RecoveryChange[]) => boolean;
  onHelp: () => void;
}

export function EventPaceCard({ delaySeconds, plan, onApprove, onHelp }: EventPaceCardProps) {
  // The plan as it stood when the operator asked to approve it: later renders may change the
  // suggestion, but the operator approves what they read.
  const [confirming, setConfirming] = useState<RecoveryPlan | null>(null);
  const [refused, setRefused] = useState(false);
  const closeConfirmation = () => {
    setConfirming(null);
    setRefused(false);
  };

  return (
    <section className="rounded-lg border bg-card p-4 text-card-foreground">
      <h2 className="font-semibold">Event Pace</h2>
      <div className="mt-2 space-y-2 text-sm">
        <PaceSuggestion
          delaySeconds={delaySeconds}
          plan={plan}
          onReview={() => setConfirming(plan)}
        />
      </div>
      <button type="button" className={`${plainButton} mt-4`} onClick={onHelp}>
        Help me finish on time
      </button>
      {confirming !== null && (
        <ApproveRecovery
          plan={confirming}
          refused={refused}
          onCancel={closeConfirmation}
          onApprove={() => {
            // A refused plan stays on screen with the reason, never looking applied.
            if (onApprove(confirming.changes)) closeConfirmation();
            else setRefused(true);
          }}
        />
      )}
    </section>
  );
}

function PaceSuggestion({
  delaySeconds,
  plan,
  onReview,
}: {
  delaySeconds: number;
  plan: RecoveryPlan;
  onReview: () => void;
}) {
  if (delaySeconds < RECOVERY_THRESHOLD_SECONDS) {
    return <p>No recovery is needed. The projected finish is on target.</p>;
  }
  if (plan.changes.length === 0) {
    return (
      <p>
        Koravent cannot safely recover the projected delay from upcoming items. Protected items will
        not be changed.
      </p>
    );
  }
  return (
    <>
      <p>Proposed recovery: {formatDurationClock(plan.recoveredSeconds)} from upcoming items.</p>
      <ul className="space-y-1">
        {plan.changes.map((change) => (
          <li key={change.itemId} className="flex justify-between gap-3">
            <span className="truncate">{change.title}</span>
            <span className="shrink-0 font-mono">
              {formatDurationClock(change.fromSeconds)} → {formatDurationClock(change.toSeconds)} ·{" "}
              {change.action === "skip" ? "Skip" : "Shorten"}
            </span>
          </li>
        ))}
      </ul>
      {plan.remainingDelaySeconds > 0 && (
        <p>{formatDurationClock(plan.remainingDelaySeconds)} would still remain.</p>
      )}
      <button type="button" className={primaryButton} onClick={onReview}>
        Review recovery plan
      </button>
      <p className="text-muted-foreground">Nothing changes until the operator approves.</p>
    </>
  );
}

function ApproveRecovery({
  plan,
  refused,
  onCancel,
  onApprove,
}: {
  plan: RecoveryPlan;
  refused: boolean;
  onCancel: () => void;
  onApprove: () => void;
}) {
  const count = plan.changes.length;
  return (
    <Modal title="Approve Event Pace recovery?" onClose={onCancel}>
      <p className="mt-2 text-sm text-muted-foreground">
        This will adjust {count} upcoming {count === 1 ? "item" : "items"} and recover{" "}
        {formatDurationClock(plan.recoveredSeconds)}. The current timer will not change.
      </p>
      {refused && <RefusedPlanNotice />}
      <div className="mt-6 flex justify-end gap-2">
        <button type="button" className={plainButton} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className={primaryButton} onClick={onApprove}>
          Approve Plan
        </button>
      </div>
    </Modal>
  );
}
