// Test support: media sockets the test opens, feeds and drops by hand, and the room they join.
import { buildEnvelope, type RoomPayload } from "../lib/protocol";
import type { RoomDescriptor } from "../lib/room";
import type { RoomSocket } from "../lib/roomSocket";

export const ROOM_SESSION = "0123456789abcdef0123456789abcdef";
export const PHONE_DEVICE = "7d3f2a10-5b6c-4e8f-9a01-23456789abcd";

// A local room as the native host describes it, on a LAN address no test ever reaches.
export const localRoom: RoomDescriptor = {
  transport: "local",
  sessionId: ROOM_SESSION,
  port: 47000,
  localAddress: "http://192.0.2.10:47000",
  mediaUrl: "http://192.0.2.10:47000/join/mediatoken",
  protocolUrl: "http://192.0.2.10:47000/join/protocoltoken",
  pastorUrl: "http://192.0.2.10:47000/join/pastortoken",
  observerUrl: "http://192.0.2.10:47000/join/observertoken",
  expiresInSeconds: 43200,
  pin: "482913",
  mediaSocketUrl: "ws://192.0.2.10:47000/ws/mediatoken?pin=482913",
};

export class FakeSocket implements RoomSocket {
  readyState = 0;
  onopen: RoomSocket["onopen"] = null;
  onclose: RoomSocket["onclose"] = null;
  onmessage: RoomSocket["onmessage"] = null;
  // Every frame sent, with the clock at the moment it left.
  readonly sent: { at: number; frame: string }[] = [];

  constructor(readonly url: string) {}

  send(frame: string) {
    this.sent.push({ at: Date.now(), frame });
  }
  close() {
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.(new Event("open"));
  }
  drop() {
    this.readyState = 3;
    this.onclose?.(new Event("close") as CloseEvent);
  }
  // The relay's final answer: it opened the socket and closes it with its own code and reason.
  closeWith(code: number, reason: string) {
    this.readyState = 3;
    this.onclose?.(new CloseEvent("close", { code, reason, wasClean: true }));
  }
  receive(payload: RoomPayload, sessionId = ROOM_SESSION) {
    const frame = JSON.stringify(buildEnvelope(sessionId, PHONE_DEVICE, payload));
    this.onmessage?.(new MessageEvent("message", { data: frame }));
  }
  // The payloads sent, parsed back.
  payloads(): { type: string; [key: string]: unknown }[] {
    return this.sent.map((entry) => JSON.parse(entry.frame).payload);
  }
}

export function fakeSockets() {
  const sockets: FakeSocket[] = [];
  return {
    sockets,
    open(url: string): FakeSocket {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket;
    },
    last(): FakeSocket {
      const socket = sockets.at(-1);
      if (socket === undefined) throw new Error("no socket was opened");
      return socket;
    },
  };
}
