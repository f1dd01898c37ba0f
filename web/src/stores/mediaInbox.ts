// The operator's inbox of team messages and pending requests, in this window's memory only. It
// also remembers, for the window's life, every decision handed to the room and every message
// dismissed, so an echo or a replay of a settled item never shows again or moves the timer twice.
// It holds the items of one room only: messages stay within their live room.
import { useSyncExternalStore } from "react";
import type {
  OperationalMessage,
  ProgrammeReorderRequest,
  RequestDecision,
  TimingRequest,
} from "../lib/protocol";
import { isRecord } from "../lib/fieldChecks";
import {
  ofRoom,
  readOperationalMessage,
  readReorderRequest,
  readTimingRequest,
} from "../lib/roomRecords";
import { logActivity, type ActivityCategory } from "./activityLog";
import { createListeners } from "./storeCore";

export const MEDIA_INBOX_DECISION_EVENT = "koravent-media-inbox-decision";
export const INBOX_MESSAGE_LIMIT = 20;
export const INBOX_REQUEST_LIMIT = 10;

export interface MediaInboxState {
  messages: readonly OperationalMessage[];
  timingRequests: readonly TimingRequest[];
  reorderRequests: readonly ProgrammeReorderRequest[];
  revision: number;
}

export type InboxDecision = "approve" | "decline";

export interface MediaInboxDecision {
  kind: "timing" | "reorder";
  requestId: string;
  decision: InboxDecision;
}

type ListKey = "messages" | "timingRequests" | "reorderRequests";

type ActivityLogger = (
  category: ActivityCategory,
  action: string,
  detail: string,
  actor: string,
) => void;

export const emptyMediaInbox: MediaInboxState = Object.freeze({
  messages: [],
  timingRequests: [],
  reorderRequests: [],
  revision: 0,
});

// Messages plus pending timing and reorder requests: what the badge and the panel count.
export function inboxItemCount(state: MediaInboxState): number {
  return state.messages.length + state.timingRequests.length + state.reorderRequests.length;
}

// A repeated item moves to the end with its newest content; the list keeps its last `limit`.
export function withNewest<T extends { id: string }>(
  list: readonly T[],
  item: T,
  limit: number,
): T[] {
  return [...list.filter((entry) => entry.id !== item.id), item].slice(-limit);
}

const withoutId = <T extends { id: string }>(list: readonly T[], id: string) =>
  list.filter((entry) => entry.id !== id);

const hasId = (list: readonly { id: string }[], id: string) =>
  list.some((entry) => entry.id === id);

export function createMediaInbox(log: ActivityLogger) {
  let state = emptyMediaInbox;
  // A request's decision, or null for one dropped because it could no longer be applied.
  const decided = new Map<string, RequestDecision | null>();
  const dismissed = new Set<string>();
  // The room whose items the inbox takes: undefined until a room client says, null between rooms.
  let roomId: string | null | undefined;
  const { subscribe, notify } = createListeners();

  function change(next: Omit<MediaInboxState, "revision">) {
    state = { ...next, revision: state.revision + 1 };
    notify();
  }

  // The list rule, for an item not settled before; the entry is logged when the id is new.
  function take<K extends ListKey>(
    key: K,
    item: MediaInboxState[K][number],
    limit: number,
    entry: () => [action: string, detail: string, actor: string],
  ) {
    if (decided.has(item.id) || dismissed.has(item.id)) return;
    if (roomId !== undefined && item.sessionId !== roomId) return;
    const list = state[key] as readonly { id: string }[];
    const isNew = !hasId(list, item.id);
    change({ ...state, [key]: withNewest(list, item, limit) });
    if (isNew) log("collaboration", ...entry());
  }

  const inbox = {
    getState: (): MediaInboxState => state,
    subscribe,

    // The room now current (null: none). Items of any other room leave and are refused from now.
    keepRoom(sessionId: string | null): void {
      roomId = sessionId;
      const keep = <T extends { sessionId: string }>(list: readonly T[]) =>
        sessionId === null ? [] : ofRoom(list, sessionId);
      const next = {
        messages: keep(state.messages),
        timingRequests: keep(state.timingRequests),
        reorderRequests: keep(state.reorderRequests),
      };
      if (inboxItemCount({ ...next, revision: 0 }) === inboxItemCount(state)) return;
      change(next);
    },

    receiveMessage(value: unknown): void {
      const message = readOperationalMessage(value);
      if (message === null) return;
      take("messages", message, INBOX_MESSAGE_LIMIT, () => [
        message.urgent === true ? "Urgent message received" : "Message received",
        `Message received from ${message.sentBy.role}. Content is not stored in the activity log.`,
        message.sentBy.displayName,
      ]);
    },

    receiveTimingRequest(value: unknown): void {
      const request = readTimingRequest(value);
      if (request === null) return;
      const minutes = Math.round(request.adjustmentMs / 60_000);
      take("timingRequests", request, INBOX_REQUEST_LIMIT, () => [
        "Timing request received",
        `${request.requestedBy.role} requested a ${minutes} minute adjustment.`,
        request.requestedBy.displayName,
      ]);
    },

    receiveReorderRequest(value: unknown): void {
      const request = readReorderRequest(value);
      if (request === null) return;
      take("reorderRequests", request, INBOX_REQUEST_LIMIT, () => [
        "Programme reorder requested",
        `${request.requestedBy.role} requested a new order for upcoming items.`,
        request.requestedBy.displayName,
      ]);
    },

    // What another sender's snapshot holds: its pending requests and the messages other
    // devices sent.
    receiveSnapshotItems(snapshot: unknown, ownDeviceId: string): void {
      if (!isRecord(snapshot)) return;
      const { pendingRequests, recentMessages } = snapshot;
      if (Array.isArray(pendingRequests)) pendingRequests.forEach(inbox.receiveTimingRequest);
      if (!Array.isArray(recentMessages)) return;
      for (const value of recentMessages) {
        const message = readOperationalMessage(value);
        if (message !== null && message.sentBy.deviceId !== ownDeviceId) {
          inbox.receiveMessage(message);
        }
      }
    },

    resolveTimingRequest(id: string): void {
      change({ ...state, timingRequests: withoutId(state.timingRequests, id) });
    },
    resolveReorderRequest(id: string): void {
      change({ ...state, reorderRequests: withoutId(state.reorderRequests, id) });
    },
    dismissMessage(id: string): void {
      dismissed.add(id);
      change({ ...state, messages: withoutId(state.messages, id) });
    },

    // The decision handed to the room for this request: undefined while undecided, null when
    // it was dropped without one.
    decisionFor: (id: string): RequestDecision | null | undefined => decided.get(id),
    // Records the first decision on a request; false when it was decided before.
    recordDecision(id: string, decision: RequestDecision | null): boolean {
      if (decided.has(id)) return false;
      decided.set(id, decision);
      return true;
    },
  };
  return inbox;
}

export type MediaInbox = ReturnType<typeof createMediaInbox>;

export const mediaInbox: MediaInbox = createMediaInbox(logActivity);

export const {
  receiveMessage,
  receiveTimingRequest,
  receiveReorderRequest,
  receiveSnapshotItems,
  resolveTimingRequest,
  resolveReorderRequest,
  dismissMessage,
} = mediaInbox;

const emptyState = () => emptyMediaInbox;

export function useMediaInbox(): MediaInboxState {
  return useSyncExternalStore(mediaInbox.subscribe, mediaInbox.getState, emptyState);
}

// How a panel asks for a decision; the bridge carries it out.
export function dispatchInboxDecision(decision: MediaInboxDecision): void {
  window.dispatchEvent(new CustomEvent(MEDIA_INBOX_DECISION_EVENT, { detail: decision }));
}

function isInboxDecision(value: unknown): value is MediaInboxDecision {
  return (
    isRecord(value) &&
    (value.kind === "timing" || value.kind === "reorder") &&
    typeof value.requestId === "string" &&
    (value.decision === "approve" || value.decision === "decline")
  );
}

export function onInboxDecision(listener: (decision: MediaInboxDecision) => void): () => void {
  const handler = (event: Event) => {
    const { detail } = event as CustomEvent<unknown>;
    if (isInboxDecision(detail)) listener(detail);
  };
  window.addEventListener(MEDIA_INBOX_DECISION_EVENT, handler);
  return () => window.removeEventListener(MEDIA_INBOX_DECISION_EVENT, handler);
}
