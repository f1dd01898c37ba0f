// The main window's own media connection to its room: it keeps the socket up, tells the phones
// the live state, takes their requests and messages into the inbox and carries out the
// operator's decisions. Sockets, clock and stores come in, so every path can be driven exactly.
import type { ActivityCategory } from "../stores/activityLog";
import type { LiveSession } from "../stores/liveSessionModel";
import {
  withNewest,
  type InboxDecision,
  type MediaInbox,
  type MediaInboxDecision,
} from "../stores/mediaInbox";
import type { QuizState } from "../stores/quizModel";
import { createListeners } from "../stores/storeCore";
import type { TimerSnapshot } from "../stores/timerSnapshot";
import {
  buildEnvelope,
  isCollaborationEnvelope,
  type OperationalMessage,
  type ProgrammeReorderRequest,
  type RoomPayload,
  type TimingRequest,
} from "./protocol";
import type { BridgeStatus, RoomDescriptor, SnapshotSenderClaim } from "./room";
import {
  carryOutReorderDecision,
  carryOutTimingDecision,
  type DecisionSources,
} from "./roomDecisions";
import {
  ofRoom,
  readOperationalMessage,
  readReorderRequest,
  readTimingRequest,
} from "./roomRecords";
import { createRoomSender, type RoomClock, type RoomSender } from "./roomSender";
import { createRoomSocketSlot, type RoomSocket } from "./roomSocket";
import {
  buildRoomSnapshot,
  fitSnapshotFrame,
  sameSnapshotMark,
  snapshotMark,
  unseenSnapshotMark,
} from "./roomSnapshot";
import { parseJson } from "./storage";

export const FIRST_RETRY_MS = 1_000;
export const LONGEST_RETRY_MS = 10_000;
export const UNAVAILABLE_AFTER_MS = 75_000;
export const SNAPSHOT_EVERY_MS = 2_000;
const RECENT_MESSAGE_LIMIT = 20;

// 1, 2, 4, 8, 10, 10 … seconds between attempts to reach the room.
export const nextRetryDelay = (delay: number) => Math.min(delay * 2, LONGEST_RETRY_MS);

// The live state a media socket describes to the room and the changes its decisions make.
export interface RoomStateSources {
  timer: { snapshot(): TimerSnapshot; adjust(seconds: number): void };
  liveSession: {
    get(): LiveSession | null;
    reorderUpcoming(orderedItemIds: readonly string[]): boolean;
  };
  quiz(): QuizState;
}

export interface RoomBridgeSources extends RoomStateSources {
  openSocket(url: string): RoomSocket;
  clock: RoomClock;
  deviceId: string;
  inbox: MediaInbox;
  log(category: ActivityCategory, action: string, detail: string, actor: string): void;
  announceStatus(status: BridgeStatus): void;
  // The relay has said the room is gone for good.
  announceLost(sessionId: string): void;
  claim: SnapshotSenderClaim;
  onDecision(listener: (decision: MediaInboxDecision) => void): () => void;
}

export interface RoomBridgeView {
  room: RoomDescriptor | null;
  connected: boolean;
}

const sameRoom = (a: RoomDescriptor | null, b: RoomDescriptor | null) =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.transport === b.transport &&
    a.sessionId === b.sessionId &&
    a.mediaSocketUrl === b.mediaSocketUrl);

export function createRoomBridge(sources: RoomBridgeSources) {
  const { clock, inbox } = sources;
  const { subscribe, notify } = createListeners();
  let view: RoomBridgeView = { room: null, connected: false };
  const socket = createRoomSocketSlot(sources.openSocket);
  let sender: RoomSender | null = null;
  let retryDelay = FIRST_RETRY_MS;
  let outageStart: number | null = null;
  let cancelRetry: (() => void) | null = null;
  let cancelPeriodic: (() => void) | null = null;
  let recentMessages: readonly OperationalMessage[] = [];
  let lastSeen = unseenSnapshotMark;
  // Decisions sent again on this socket for replayed requests: once each.
  let resentDecisions = new Set<string>();

  function setView(next: Partial<RoomBridgeView>) {
    view = { ...view, ...next };
    notify();
  }

  const isOpen = () => view.connected && socket.isOpen();

  function frameOf(payload: RoomPayload): string {
    return JSON.stringify(buildEnvelope(view.room!.sessionId, sources.deviceId, payload));
  }

  function snapshotFrame(): string {
    const snapshot = buildRoomSnapshot("bridge", {
      sessionId: view.room!.sessionId,
      now: clock.now(),
      timer: sources.timer.snapshot(),
      session: sources.liveSession.get(),
      quiz: sources.quiz(),
      pendingRequests: [],
      recentMessages,
    });
    return fitSnapshotFrame(snapshot, (fitted) => frameOf({ type: "snapshot", snapshot: fitted }));
  }

  function everyTwoSeconds() {
    cancelPeriodic = clock.after(SNAPSHOT_EVERY_MS, () => {
      sender?.snapshotDue();
      everyTwoSeconds();
    });
  }

  function dropSocket() {
    cancelRetry?.();
    cancelRetry = null;
    cancelPeriodic?.();
    cancelPeriodic = null;
    sender?.dispose();
    sender = null;
    socket.close();
  }

  function opened(opening: RoomSocket) {
    retryDelay = FIRST_RETRY_MS;
    outageStart = null;
    resentDecisions = new Set();
    sender = createRoomSender({
      send: (frame) => opening.send(frame),
      clock,
      snapshotFrame,
      snapshotsHeld: () => sources.claim.isHeld(),
    });
    setView({ connected: true });
    sources.announceStatus("connected");
    everyTwoSeconds();
    sender.snapshotDue();
  }

  function lost() {
    dropSocket();
    setView({ connected: false });
    const now = clock.now();
    outageStart ??= now;
    sources.announceStatus(
      now - outageStart >= UNAVAILABLE_AFTER_MS ? "unavailable" : "reconnecting",
    );
    cancelRetry = clock.after(retryDelay, connect);
    retryDelay = nextRetryDelay(retryDelay);
  }

  // The relay's final answer: the room is gone, and no retry follows.
  function gone(room: RoomDescriptor) {
    dropSocket();
    setView({ connected: false });
    sources.announceStatus("unavailable");
    sources.announceLost(room.sessionId);
  }

  function connect() {
    cancelRetry = null;
    const { room } = view;
    if (room === null) return;
    socket.open(room, {
      opened,
      received: receive,
      couldNotOpen: lost,
      dropped: lost,
      roomLost: () => gone(room),
    });
  }

  // A decided request whose own frame comes back was replayed because its decision never
  // reached the room: the remembered decision goes again, and nothing is applied.
  function settledBefore(
    type: "timing-decision" | "programme-reorder-decision",
    requestId: string,
  ): boolean {
    const decision = inbox.decisionFor(requestId);
    if (decision === undefined) return false;
    if (decision !== null && !resentDecisions.has(requestId)) {
      resentDecisions.add(requestId);
      sender?.sendFrame(frameOf({ type, requestId, decision }));
    }
    return true;
  }

  function receive(data: unknown) {
    if (typeof data !== "string") return;
    const envelope = parseJson(data);
    if (!isCollaborationEnvelope(envelope) || envelope.sessionId !== view.room?.sessionId) return;
    const { payload } = envelope;
    switch (payload.type) {
      case "request-snapshot":
        sender?.snapshotDue();
        return;
      case "operational-message": {
        const message = readOperationalMessage(payload.message);
        if (message === null || message.sessionId !== envelope.sessionId) return;
        recentMessages = withNewest(recentMessages, message, RECENT_MESSAGE_LIMIT);
        if (message.sentBy.deviceId !== sources.deviceId) inbox.receiveMessage(message);
        return;
      }
      case "timing-request": {
        const request = readTimingRequest(payload.request);
        if (request !== null && !settledBefore("timing-decision", request.id)) {
          inbox.receiveTimingRequest(request);
        }
        return;
      }
      case "programme-reorder-request": {
        const request = readReorderRequest(payload.request);
        if (request !== null && !settledBefore("programme-reorder-decision", request.id)) {
          inbox.receiveReorderRequest(request);
        }
        return;
      }
      default:
        // Snapshots and decisions of other senders, and everything else, are not ours to take.
        return;
    }
  }

  const decisions = (sessionId: string): DecisionSources => ({
    inbox,
    sessionId,
    adjustTimer: (seconds) => sources.timer.adjust(seconds),
    reorderUpcoming: (orderedItemIds) => sources.liveSession.reorderUpcoming(orderedItemIds),
    log: sources.log,
    sendDecision(payload) {
      sender?.sendFrame(frameOf(payload));
      sender?.snapshotDue();
    },
  });

  function decideTimingRequest(request: TimingRequest, decision: InboxDecision) {
    if (view.room === null || !isOpen()) return;
    carryOutTimingDecision(decisions(view.room.sessionId), request, decision);
  }

  function decideReorderRequest(request: ProgrammeReorderRequest, decision: InboxDecision) {
    if (view.room === null || !isOpen()) return;
    carryOutReorderDecision(decisions(view.room.sessionId), request, decision);
  }

  function decide({ kind, requestId, decision }: MediaInboxDecision) {
    const state = inbox.getState();
    if (kind === "timing") {
      const request = state.timingRequests.find((entry) => entry.id === requestId);
      if (request !== undefined) decideTimingRequest(request, decision);
    } else {
      const request = state.reorderRequests.find((entry) => entry.id === requestId);
      if (request !== undefined) decideReorderRequest(request, decision);
    }
  }

  const stopDecisions = sources.onDecision(decide);
  const stopClaimWatch = sources.claim.onRelease(() => sender?.snapshotDue());

  return {
    view: (): RoomBridgeView => view,
    subscribe,
    decide,
    decideTimingRequest,
    decideReorderRequest,

    // The room to follow; null ends the connection. The same room keeps its socket.
    // Another room keeps nothing of the last one's messages and requests.
    setRoom(room: RoomDescriptor | null) {
      if (sameRoom(room, view.room)) return;
      dropSocket();
      recentMessages = room === null ? [] : ofRoom(recentMessages, room.sessionId);
      inbox.keepRoom(room?.sessionId ?? null);
      retryDelay = FIRST_RETRY_MS;
      outageStart = null;
      setView({ room, connected: false });
      connect();
    },

    // The timer, the live programme or the quiz may have changed: a snapshot is due when one did.
    stateChanged() {
      if (sender === null || !isOpen()) return;
      const seen = snapshotMark(
        sources.timer.snapshot(),
        sources.liveSession.get(),
        sources.quiz(),
      );
      if (sameSnapshotMark(seen, lastSeen)) return;
      lastSeen = seen;
      sender.snapshotDue();
    },

    dispose() {
      stopDecisions();
      stopClaimWatch();
      dropSocket();
      view = { room: null, connected: false };
    },
  };
}

export type RoomBridge = ReturnType<typeof createRoomBridge>;
