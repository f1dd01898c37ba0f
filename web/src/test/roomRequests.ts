// Test support: what phones send into a room, built with only what a test cares about.
import type { OperationalMessage, ProgrammeReorderRequest, TimingRequest } from "../lib/protocol";
import { PHONE_DEVICE, ROOM_SESSION } from "./fakeSocket";

export const timingRequest = (
  id: string,
  overrides: Partial<TimingRequest> = {},
): TimingRequest => ({
  id,
  sessionId: ROOM_SESSION,
  programmeItemId: null,
  type: "adjust-time",
  adjustmentMs: 300_000,
  note: "",
  requestedBy: { deviceId: PHONE_DEVICE, displayName: "pastor", role: "pastor" },
  requestedAtMs: 1_760_000_000_000,
  status: "pending",
  ...overrides,
});

export const reorderRequest = (
  id: string,
  overrides: Partial<ProgrammeReorderRequest> = {},
): ProgrammeReorderRequest => ({
  id,
  sessionId: ROOM_SESSION,
  orderedItemIds: ["b", "a"],
  requestedBy: { deviceId: PHONE_DEVICE, displayName: "protocol", role: "protocol" },
  status: "pending",
  ...overrides,
});

export const teamMessage = (
  id: string,
  overrides: Partial<OperationalMessage> = {},
): OperationalMessage => ({
  id,
  sessionId: ROOM_SESSION,
  programmeItemId: null,
  text: "Choir is ready",
  urgent: false,
  requiresAcknowledgement: false,
  sentBy: { deviceId: PHONE_DEVICE, displayName: "protocol", role: "protocol" },
  sentAtMs: 1_760_000_000_000,
  ...overrides,
});
