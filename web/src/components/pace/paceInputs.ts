// What the programme console derives for Event Pace on every render: the projection, its label,
// the projected delay and the plan suggested for that delay.
import {
  buildRecoveryPlan,
  paceLabel,
  projectedDelaySeconds,
  projectSession,
  readyProjection,
  type PaceLabel,
  type Projection,
  type RecoveryPlan,
} from "../../lib/eventPace";
import { currentItem, type LiveSession } from "../../stores/liveSessionModel";

export interface PaceInputs {
  // No item has started yet.
  ready: boolean;
  projection: Projection;
  pace: PaceLabel;
  delaySeconds: number;
  suggestedPlan: RecoveryPlan;
}

export function paceInputs(
  session: LiveSession,
  timerRemainingSeconds: number,
  now: number,
): PaceInputs {
  const item = currentItem(session);
  const ready = session.currentItemId === null;
  const projection = ready
    ? readyProjection(session, now)
    : projectSession(
        session,
        item === undefined ? 0 : item.adjustedDuration - timerRemainingSeconds,
        timerRemainingSeconds,
        now,
      );
  const delaySeconds = projectedDelaySeconds(projection);
  return {
    ready,
    projection,
    pace: paceLabel(projection.varianceSeconds),
    delaySeconds,
    suggestedPlan: buildRecoveryPlan(session, delaySeconds),
  };
}

// The whole minutes the dialog proposes for a delay: at least one.
export const minutesFor = (delaySeconds: number): number =>
  Math.max(1, Math.ceil(delaySeconds / 60));
