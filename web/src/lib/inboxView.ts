// How the operator's inbox reads on the console: the request and attention texts and which
// items a small panel or the notification card shows.
import type { OperationalMessage, ProgrammeReorderRequest, TimingRequest } from "./protocol";

export interface InboxLists {
  messages: readonly OperationalMessage[];
  timingRequests: readonly TimingRequest[];
  reorderRequests: readonly ProgrammeReorderRequest[];
}

// "+5 minutes", "-5 minutes", "+0 minutes": the requested change, not rounded.
export function requestedMinutesText(adjustmentMs: number): string {
  return `${adjustmentMs >= 0 ? "+" : ""}${adjustmentMs / 60_000} minutes`;
}

export function attentionText(count: number): string {
  if (count === 0) return "Nothing waiting";
  return `${count} item${count === 1 ? "" : "s"} need attention`;
}

const SHOWN_MESSAGES = 3;

// The newest three messages, oldest of them first, and how many earlier ones stay unshown.
export function latestMessages(messages: readonly OperationalMessage[]) {
  return {
    shown: messages.slice(-SHOWN_MESSAGES),
    earlier: Math.max(messages.length - SHOWN_MESSAGES, 0),
  };
}

export type CardItem =
  | { kind: "reorder"; request: ProgrammeReorderRequest }
  | { kind: "timing"; request: TimingRequest }
  | { kind: "message"; message: OperationalMessage };

// The one item the notification card shows: a reorder first, then a timing request, then a message.
export function cardItem(lists: InboxLists): CardItem | null {
  const reorder = lists.reorderRequests.at(-1);
  if (reorder !== undefined) return { kind: "reorder", request: reorder };
  const timing = lists.timingRequests.at(-1);
  if (timing !== undefined) return { kind: "timing", request: timing };
  const message = lists.messages.at(-1);
  return message === undefined ? null : { kind: "message", message };
}
