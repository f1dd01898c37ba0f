// The checks a request or message passes before the operator's console takes it. A frame only
// passes the envelope check; its payload comes from a phone, and a text where a number belongs
// would reach the timer, a non-text name would break the console. Anything else is dropped.
import { isRecord, isText, type Fields } from "./fieldChecks";
import type { OperationalMessage, ProgrammeReorderRequest, TimingRequest } from "./protocol";

// The server's own bound on a requested change: one hour either way.
export const MAX_ADJUSTMENT_MS = 3_600_000;

function hasTexts(value: unknown, fields: readonly string[]): value is Fields {
  return isRecord(value) && fields.every((field) => isText(value[field]));
}

const isSender = (value: unknown) => hasTexts(value, ["displayName", "role"]);

export function readTimingRequest(value: unknown): TimingRequest | null {
  if (!hasTexts(value, ["id"]) || value.status !== "pending") return null;
  if (value.type !== "adjust-time" && value.type !== "wrap-up") return null;
  const { adjustmentMs } = value;
  if (!Number.isInteger(adjustmentMs) || Math.abs(adjustmentMs as number) > MAX_ADJUSTMENT_MS) {
    return null;
  }
  return isSender(value.requestedBy) ? (value as unknown as TimingRequest) : null;
}

export function readReorderRequest(value: unknown): ProgrammeReorderRequest | null {
  if (!hasTexts(value, ["id"]) || value.status !== "pending") return null;
  const { orderedItemIds } = value;
  if (!Array.isArray(orderedItemIds) || !orderedItemIds.every(isText)) return null;
  return isSender(value.requestedBy) ? (value as unknown as ProgrammeReorderRequest) : null;
}

export function readOperationalMessage(value: unknown): OperationalMessage | null {
  if (!hasTexts(value, ["id", "text"])) return null;
  return hasTexts(value.sentBy, ["deviceId", "displayName", "role"])
    ? (value as unknown as OperationalMessage)
    : null;
}

// The items of one room: a room's messages and requests never show or travel in another.
export const ofRoom = <T extends { sessionId: string }>(list: readonly T[], sessionId: string) =>
  list.filter((entry) => entry.sessionId === sessionId);
