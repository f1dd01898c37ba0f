// The collaboration room's wire protocol: every room message is one JSON envelope in one
// WebSocket text frame. The desktop's room clients build envelopes here and check every frame
// they receive with isCollaborationEnvelope before looking at it.
import { randomUuid } from "./randomId";

export type RoomRole = "media" | "protocol" | "pastor" | "observer";

// The types a local room server accepts; "session-ended" only travels through relay rooms.
export type RoomMessageType =
  | "snapshot"
  | "heartbeat"
  | "request-snapshot"
  | "timing-request"
  | "timing-decision"
  | "operational-message"
  | "programme-reorder-request"
  | "programme-reorder-decision";

export type RequestDecision = "approve" | "decline" | "counter";

export interface SenderInfo {
  deviceId: string;
  displayName: string;
  role: RoomRole;
}

export type TimingRequestType = "adjust-time" | "wrap-up";

export interface TimingRequest {
  id: string;
  sessionId: string;
  programmeItemId: null;
  type: TimingRequestType;
  adjustmentMs: number;
  note: string;
  requestedBy: SenderInfo;
  requestedAtMs: number;
  status: "pending";
}

export interface ProgrammeReorderRequest {
  id: string;
  sessionId: string;
  orderedItemIds: string[];
  requestedBy: SenderInfo;
  status: "pending";
}

export interface OperationalMessage {
  id: string;
  sessionId: string;
  programmeItemId: null;
  text: string;
  urgent: boolean;
  requiresAcknowledgement: boolean;
  sentBy: SenderInfo;
  sentAtMs: number;
}

export interface SnapshotTimer {
  programmeId: string | null;
  programmeItemId: string | null;
  programmeItemTitle: string;
  hostNowMs: number;
  startedAtMs: number | null;
  pausedAtMs: number | null;
  endsAtMs: number | null;
  durationMs: number;
  remainingMs: number;
  adjustmentMs: 0;
  running: boolean;
  projectedFinishMs: number | null;
  revision: number;
}

export type SnapshotItemStatus = "upcoming" | "current" | "completed" | "skipped" | "not-run";

export interface SnapshotProgramme {
  id: string;
  name: string;
  currentItemId: string | null;
  items: { id: string; title: string; durationSeconds: number; status: SnapshotItemStatus }[];
}

export type AnswerStatus =
  "revealed-correct" | "revealed-incorrect" | "locked" | "waiting" | "selected";

export interface SnapshotQuiz {
  name: string;
  phase: string;
  currentQuestionNumber: number;
  totalQuestions: number;
  prompt: string;
  options: string[];
  activeParticipantName: string;
  selectedAnswerLabel: string | null;
  answerStatus: AnswerStatus;
  leaderboard: { name: string; score: number }[];
  usedQuestionNumbers: number[];
  availableQuestionNumbers: number[];
}

export interface RoomSnapshot {
  sessionId: string;
  roomName: string;
  hostNowMs: number;
  revision: number;
  timer: SnapshotTimer;
  programme?: SnapshotProgramme;
  quiz?: SnapshotQuiz;
  devices: never[];
  pendingRequests: TimingRequest[];
  recentMessages: OperationalMessage[];
}

export type RoomPayload =
  | { type: "snapshot"; snapshot: RoomSnapshot }
  | { type: "heartbeat" }
  | { type: "request-snapshot" }
  | { type: "timing-request"; request: TimingRequest }
  | { type: "timing-decision"; requestId: string; decision: RequestDecision }
  | { type: "operational-message"; message: OperationalMessage }
  | { type: "programme-reorder-request"; request: ProgrammeReorderRequest }
  | { type: "programme-reorder-decision"; requestId: string; decision: RequestDecision }
  | { type: "session-ended" };

export interface RoomEnvelope<P extends { type: string } = RoomPayload> {
  dravemil: "collaboration";
  protocolVersion: 1;
  messageId: string;
  sessionId: string;
  senderDeviceId: string;
  sentAtMs: number;
  payload: P;
}

// Every payload type a client lets through; some of them no part of this system writes.
export const RECEIVED_MESSAGE_TYPES = [
  "join",
  "joined",
  "snapshot",
  "request-snapshot",
  "timing-request",
  "timing-decision",
  "operational-message",
  "programme-reorder-request",
  "programme-reorder-decision",
  "heartbeat",
  "heartbeat-ack",
  "access-revoked",
  "session-ended",
  "error",
] as const;

export type ReceivedMessageType = (typeof RECEIVED_MESSAGE_TYPES)[number];

// What a received frame is known to be after the check: its payload is not looked into.
export type ReceivedEnvelope = RoomEnvelope<
  { type: ReceivedMessageType } & Record<string, unknown>
>;

export function buildEnvelope<P extends RoomPayload>(
  sessionId: string,
  senderDeviceId: string,
  payload: P,
  sentAtMs: number = Date.now(),
): RoomEnvelope<P> {
  return {
    dravemil: "collaboration",
    protocolVersion: 1,
    messageId: randomUuid(),
    sessionId,
    senderDeviceId,
    sentAtMs,
    payload,
  };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

function isIdText(value: unknown): value is string {
  return typeof value === "string" && value.length >= 8;
}

const receivedTypes: ReadonlySet<string> = new Set(RECEIVED_MESSAGE_TYPES);

// The receiving check of the web clients: the envelope's frame, not the clock or the payload's
// content. Each client also drops envelopes of another room.
export function isCollaborationEnvelope(value: unknown): value is ReceivedEnvelope {
  if (!isRecord(value)) return false;
  if (value.dravemil !== "collaboration" || value.protocolVersion !== 1) return false;
  if (!isIdText(value.messageId) || !isIdText(value.sessionId) || !isIdText(value.senderDeviceId)) {
    return false;
  }
  if (typeof value.sentAtMs !== "number" || !Number.isFinite(value.sentAtMs)) return false;
  const { payload } = value;
  return isRecord(payload) && typeof payload.type === "string" && receivedTypes.has(payload.type);
}
