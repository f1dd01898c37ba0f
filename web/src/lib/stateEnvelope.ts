// The one message every transport of the state channel carries.

export type StateEnvelopeKind = "state" | "request";

export interface StateEnvelope {
  __koravent: true;
  kind: StateEnvelopeKind;
  channel: string;
  // The whole state of the store; present on "state" only.
  payload?: unknown;
}

// Anything else that arrives (other channels, other pages' messages, a "true" text) is foreign.
export function isStateEnvelope(value: unknown, channel: string): value is StateEnvelope {
  if (typeof value !== "object" || value === null) return false;
  const candidate = value as Partial<Record<keyof StateEnvelope, unknown>>;
  return (
    candidate.__koravent === true &&
    (candidate.kind === "state" || candidate.kind === "request") &&
    candidate.channel === channel
  );
}

export function stateEnvelope(channel: string, payload: unknown): StateEnvelope {
  return { __koravent: true, kind: "state", channel, payload };
}

export function requestEnvelope(channel: string): StateEnvelope {
  return { __koravent: true, kind: "request", channel };
}
