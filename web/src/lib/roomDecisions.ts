// How the operator's decision on a request is carried out, the same from every media socket of
// the window: recorded once in the inbox's memory, applied to the timer or the programme, told to
// the room, taken out of the inbox and logged.
import type { ActivityCategory } from "../stores/activityLog";
import type { InboxDecision, MediaInbox } from "../stores/mediaInbox";
import type { ProgrammeReorderRequest, RoomPayload, TimingRequest } from "./protocol";

export interface DecisionSources {
  inbox: MediaInbox;
  // The room the decision goes to: a request of any other room is refused.
  sessionId: string;
  adjustTimer(seconds: number): void;
  reorderUpcoming(orderedItemIds: readonly string[]): boolean;
  log(category: ActivityCategory, action: string, detail: string, actor: string): void;
  // Hands the decision frame to the room after every frame queued before it.
  sendDecision(payload: RoomPayload): void;
}

export const decisionWord = (decision: InboxDecision) =>
  decision === "approve" ? "approved" : "declined";

// False when the request was decided before in this window, or belongs to another room: nothing
// happens then.
export function carryOutTimingDecision(
  sources: DecisionSources,
  request: TimingRequest,
  decision: InboxDecision,
): boolean {
  if (request.sessionId !== sources.sessionId) return false;
  if (!sources.inbox.recordDecision(request.id, decision)) return false;
  if (decision === "approve") sources.adjustTimer(request.adjustmentMs / 1000);
  sources.sendDecision({ type: "timing-decision", requestId: request.id, decision });
  sources.inbox.resolveTimingRequest(request.id);
  sources.log(
    "collaboration",
    `Timing request ${decisionWord(decision)}`,
    `${request.requestedBy.displayName}'s request was ${decision === "approve" ? "applied" : "declined"}.`,
    "Operator",
  );
  return true;
}

// "stale" when an approved order no longer fits the live programme: the request leaves the
// inbox and no decision goes to the room. "other-room": refused, nothing happens.
export type ReorderOutcome = "decided" | "settled-before" | "stale" | "other-room";

export function carryOutReorderDecision(
  sources: DecisionSources,
  request: ProgrammeReorderRequest,
  decision: InboxDecision,
): ReorderOutcome {
  const { inbox } = sources;
  if (request.sessionId !== sources.sessionId) return "other-room";
  if (inbox.decisionFor(request.id) !== undefined) return "settled-before";
  if (decision === "approve" && !sources.reorderUpcoming(request.orderedItemIds)) {
    inbox.recordDecision(request.id, null);
    inbox.resolveReorderRequest(request.id);
    return "stale";
  }
  inbox.recordDecision(request.id, decision);
  sources.sendDecision({ type: "programme-reorder-decision", requestId: request.id, decision });
  inbox.resolveReorderRequest(request.id);
  sources.log(
    "collaboration",
    `Reorder request ${decisionWord(decision)}`,
    `${request.requestedBy.displayName}'s programme reorder was ${decisionWord(decision)}.`,
    "Operator",
  );
  return "decided";
}
