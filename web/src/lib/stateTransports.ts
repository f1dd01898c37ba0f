// The three transports of the state channel. Each one reaches windows the others may miss:
// a broadcast channel reaches every window of the origin, storage events reach them even where
// broadcast channels are missing and also persist the state, and direct window messages reach
// a display tab that a browser page opened itself.
import { parseJson, writeLocal } from "./storage";
import {
  isStateEnvelope,
  requestEnvelope,
  stateEnvelope,
  type StateEnvelope,
} from "./stateEnvelope";

export type TransportName = "broadcast-channel" | "local-storage" | "window-peers";
export type Deliver = (envelope: StateEnvelope) => void;

export interface StateTransport {
  readonly name: TransportName;
  start(deliver: Deliver): void;
  send(envelope: StateEnvelope): void;
  stop(): void;
}

export interface WindowPeersTransport extends StateTransport {
  addPeer(peer: Window): void;
}

function currentWindow(): Window | undefined {
  return typeof window === "undefined" ? undefined : window;
}

export function broadcastChannelTransport(channel: string): StateTransport {
  let open: BroadcastChannel | undefined;
  return {
    name: "broadcast-channel",
    start(deliver) {
      if (typeof BroadcastChannel === "undefined" || open !== undefined) return;
      open = new BroadcastChannel(channel);
      open.onmessage = (event: MessageEvent) => {
        if (isStateEnvelope(event.data, channel)) deliver(event.data);
      };
    },
    send(envelope) {
      try {
        open?.postMessage(envelope);
      } catch {
        // A payload that cannot be cloned still travels over storage.
      }
    },
    stop() {
      open?.close();
      open = undefined;
    },
  };
}

export function localStorageTransport(channel: string, storageKey: string): StateTransport {
  let listener: ((event: StorageEvent) => void) | undefined;
  return {
    name: "local-storage",
    start(deliver) {
      const win = currentWindow();
      if (win === undefined || listener !== undefined) return;
      listener = (event) => {
        if (event.key !== storageKey) return;
        const payload = parseJson(event.newValue);
        if (payload !== undefined) deliver(stateEnvelope(channel, payload));
      };
      win.addEventListener("storage", listener);
    },
    // Works before start too: a store changed before it started still persists its state.
    send(envelope) {
      if (envelope.kind !== "state") return;
      let text: string | undefined;
      try {
        text = JSON.stringify(envelope.payload);
      } catch {
        return;
      }
      if (text !== undefined) writeLocal(storageKey, text);
    },
    stop() {
      if (listener !== undefined) currentWindow()?.removeEventListener("storage", listener);
      listener = undefined;
    },
  };
}

// Messages are taken from, and posted to, this page's own origin only: a foreign page that
// opens or frames the interface can neither read nor inject state.
export function windowPeersTransport(channel: string): WindowPeersTransport {
  const peers = new Set<Window>();
  let listener: ((event: MessageEvent) => void) | undefined;

  function post(peer: Window, envelope: StateEnvelope, win: Window) {
    try {
      peer.postMessage(envelope, win.location.origin);
    } catch {
      // A peer that navigated away or is being torn down.
    }
  }

  function isKnownSource(source: unknown, win: Window): source is Window {
    if (source === null || source === undefined || source === win) return false;
    return source === win.opener || source === win.parent || peers.has(source as Window);
  }

  return {
    name: "window-peers",
    start(deliver) {
      const win = currentWindow();
      if (win === undefined || listener !== undefined) return;
      listener = (event) => {
        if (!isKnownSource(event.source, win)) return;
        if (event.origin !== win.location.origin) return;
        if (!isStateEnvelope(event.data, channel)) return;
        peers.add(event.source);
        deliver(event.data);
      };
      win.addEventListener("message", listener);
      if (win.opener) peers.add(win.opener as Window);
      if (win.parent && win.parent !== win) peers.add(win.parent);
    },
    send(envelope) {
      const win = currentWindow();
      if (win === undefined) return;
      for (const peer of [...peers]) {
        if (peer.closed) {
          peers.delete(peer);
          continue;
        }
        post(peer, envelope, win);
      }
    },
    addPeer(peer) {
      peers.add(peer);
      const win = currentWindow();
      if (listener !== undefined && win !== undefined) post(peer, requestEnvelope(channel), win);
    },
    stop() {
      if (listener !== undefined) currentWindow()?.removeEventListener("message", listener);
      listener = undefined;
      peers.clear();
    },
  };
}
