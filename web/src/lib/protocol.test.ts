import { afterEach, describe, expect, it, vi } from "vitest";
import { buildEnvelope, isCollaborationEnvelope } from "./protocol";

const SESSION = "0123456789abcdef0123456789abcdef";
const DEVICE = "5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a";

describe("buildEnvelope", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("wraps the payload with a fresh message id and the current time, keys in wire order", () => {
    vi.useFakeTimers();
    vi.setSystemTime(1_760_000_000_123);
    const first = buildEnvelope(SESSION, DEVICE, { type: "heartbeat" });
    const second = buildEnvelope(SESSION, DEVICE, { type: "heartbeat" });

    expect(Object.keys(first)).toEqual([
      "dravemil",
      "protocolVersion",
      "messageId",
      "sessionId",
      "senderDeviceId",
      "sentAtMs",
      "payload",
    ]);
    expect(first).toMatchObject({
      dravemil: "collaboration",
      protocolVersion: 1,
      sessionId: SESSION,
      senderDeviceId: DEVICE,
      sentAtMs: 1_760_000_000_123,
      payload: { type: "heartbeat" },
    });
    expect(first.messageId).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
    expect(second.messageId).not.toBe(first.messageId);
    expect(isCollaborationEnvelope(JSON.parse(JSON.stringify(first)))).toBe(true);
  });
});

describe("isCollaborationEnvelope", () => {
  const valid = () =>
    ({
      dravemil: "collaboration",
      protocolVersion: 1,
      messageId: "m1234567",
      sessionId: SESSION,
      senderDeviceId: DEVICE,
      sentAtMs: 1,
      payload: { type: "timing-decision", requestId: "anything" },
    }) as Record<string, unknown>;

  const cases: [string, (e: Record<string, unknown>) => unknown, boolean][] = [
    ["a valid envelope", (e) => e, true],
    [
      "a type the local server refuses but clients pass",
      (e) => ({ ...e, payload: { type: "access-revoked" } }),
      true,
    ],
    ["a negative or zero time", (e) => ({ ...e, sentAtMs: -5 }), true],
    ["null", () => null, false],
    ["a string", () => "{}", false],
    [
      "the server's control notice",
      () => ({ deviceId: DEVICE, dravemil: "control", type: "access-revoked" }),
      false,
    ],
    ["another product", (e) => ({ ...e, dravemil: "other" }), false],
    ["version 2", (e) => ({ ...e, protocolVersion: 2 }), false],
    ["version as text", (e) => ({ ...e, protocolVersion: "1" }), false],
    ["a message id of 7 characters", (e) => ({ ...e, messageId: "m123456" }), false],
    ["a numeric session id", (e) => ({ ...e, sessionId: 123456789 }), false],
    ["a short sender id", (e) => ({ ...e, senderDeviceId: "phone" }), false],
    ["an infinite time", (e) => ({ ...e, sentAtMs: Infinity }), false],
    ["a time as text", (e) => ({ ...e, sentAtMs: "1" }), false],
    ["no payload", (e) => ({ ...e, payload: null }), false],
    ["an unknown type", (e) => ({ ...e, payload: { type: "chat" } }), false],
    ["a type in another case", (e) => ({ ...e, payload: { type: "Snapshot" } }), false],
  ];

  it.each(cases)("%s", (_name, edit, expected) => {
    expect(isCollaborationEnvelope(edit(valid()))).toBe(expected);
  });
});
