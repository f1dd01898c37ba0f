// Keeps one store alike in every window of the program and persists its last state. A store
// publishes its whole state on every change; other windows take or drop it by the store's own
// merge rule; a window that starts asks the others for their state.
import { parseJson, readLocal } from "./storage";
import { requestEnvelope, stateEnvelope, type StateEnvelope } from "./stateEnvelope";
import {
  broadcastChannelTransport,
  localStorageTransport,
  windowPeersTransport,
  type StateTransport,
} from "./stateTransports";

export type { StateEnvelope } from "./stateEnvelope";

export type StateHandler = (payload: unknown) => void;
// Returns the state to publish in answer to a request, or null/undefined to stay silent.
export type StateProvider = () => unknown;

export interface StateChannel {
  readonly channelName: string;
  readonly storageKey: string;
  readonly transports: readonly StateTransport[];
  readonly started: boolean;
  start(): void;
  stop(): void;
  publish(state: unknown): void;
  requestState(): void;
  onState(handler: StateHandler): void;
  onRequest(provider: StateProvider): void;
  addWindowPeer(peer: Window): void;
}

// Creating a channel listens to nothing and sends nothing until start.
export function createStateChannel(channelName: string, storageKey: string): StateChannel {
  const peers = windowPeersTransport(channelName);
  const transports: readonly StateTransport[] = [
    broadcastChannelTransport(channelName),
    localStorageTransport(channelName, storageKey),
    peers,
  ];
  let handler: StateHandler | undefined;
  let provider: StateProvider | undefined;
  let started = false;

  function sendEverywhere(envelope: StateEnvelope) {
    for (const transport of transports) transport.send(envelope);
  }

  function publish(state: unknown) {
    sendEverywhere(stateEnvelope(channelName, state));
  }

  // The channel never compares states: the store's merge rule decides in the handler.
  function receive(envelope: StateEnvelope) {
    switch (envelope.kind) {
      case "request": {
        const answer = provider?.();
        // The answer goes to every window and rewrites the storage key.
        if (answer !== undefined && answer !== null) publish(answer);
        return;
      }
      case "state":
        if (envelope.payload !== undefined) handler?.(envelope.payload);
        return;
      default:
        envelope.kind satisfies never;
    }
  }

  return {
    channelName,
    storageKey,
    transports,
    get started() {
      return started;
    },
    start() {
      if (started || typeof window === "undefined") return;
      started = true;
      for (const transport of transports) transport.start(receive);
      sendEverywhere(requestEnvelope(channelName));
    },
    stop() {
      started = false;
      for (const transport of transports) transport.stop();
    },
    publish,
    requestState() {
      sendEverywhere(requestEnvelope(channelName));
    },
    onState(next) {
      handler = next;
    },
    onRequest(next) {
      provider = next;
    },
    addWindowPeer(peer) {
      peers.addPeer(peer);
    },
  };
}

// The state a store persisted under its key, or null when absent, empty or not JSON.
export function readStoredState(storageKey: string): unknown {
  if (typeof window === "undefined") return null;
  return parseJson(readLocal(storageKey)) ?? null;
}
