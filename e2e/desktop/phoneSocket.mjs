// A phone's connection to a room of the real program on 127.0.0.1, without a browser.
import crypto from "node:crypto";
import net from "node:net";

import { envelope } from "../web/join_page_room.mjs";
import { waitFor } from "./harness.mjs";

// A phone's WebSocket, small and strict: masked text frames out, every text frame kept.
export async function openPhoneSocket(port, target) {
  const socket = net.connect({ host: "127.0.0.1", port });
  const key = crypto.randomBytes(16).toString("base64");
  socket.write(
    `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: Upgrade\r\n` +
      `Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ${key}\r\n\r\n`,
  );
  const texts = [];
  let buffer = Buffer.alloc(0);
  let status = null;
  let closed = false;
  socket.on("data", (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    if (status === null) {
      const end = buffer.indexOf("\r\n\r\n");
      if (end < 0) return;
      status = Number(buffer.subarray(0, end).toString().split(" ")[1]);
      buffer = buffer.subarray(end + 4);
    }
    for (;;) {
      if (buffer.length < 2) return;
      const opcode = buffer[0] & 0x0f;
      let length = buffer[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (buffer.length < 4) return;
        length = buffer.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (buffer.length < 10) return;
        length = Number(buffer.readBigUInt64BE(2));
        offset = 10;
      }
      if (buffer.length < offset + length) return;
      if (opcode === 1) texts.push(buffer.subarray(offset, offset + length).toString("utf8"));
      buffer = buffer.subarray(offset + length);
    }
  });
  socket.on("close", () => {
    closed = true;
  });
  socket.on("error", () => {});
  await waitFor(() => status !== null || closed, { what: "the handshake answer" });
  return {
    status: () => status,
    closed: () => closed,
    texts,
    send(text) {
      const payload = Buffer.from(text, "utf8");
      const mask = crypto.randomBytes(4);
      const header =
        payload.length < 126
          ? Buffer.from([0x81, 0x80 | payload.length])
          : Buffer.from([0x81, 0x80 | 126, payload.length >> 8, payload.length & 0xff]);
      const masked = Buffer.from(payload.map((byte, i) => byte ^ mask[i % 4]));
      socket.write(Buffer.concat([header, mask, masked]));
    },
    destroy: () => socket.destroy(),
  };
}

// A pastor's phone as the screenshots show it: it writes to the team and asks for more time.
export function pastorSender(phone, room, displayName) {
  const deviceId = crypto.randomUUID();
  const sentBy = { deviceId, displayName, role: "pastor" };
  const send = (payload) => phone.send(JSON.stringify(envelope(room, deviceId, payload)));
  const { sessionId } = room;
  return {
    deviceId,
    message(text) {
      send({
        type: "operational-message",
        message: {
          id: crypto.randomUUID(),
          sessionId,
          programmeItemId: null,
          text,
          urgent: false,
          requiresAcknowledgement: false,
          sentBy,
          sentAtMs: Date.now(),
        },
      });
    },
    fiveMoreMinutes() {
      send({
        type: "timing-request",
        request: {
          id: crypto.randomUUID(),
          sessionId,
          programmeItemId: null,
          type: "adjust-time",
          adjustmentMs: 300_000,
          note: "",
          requestedBy: sentBy,
          requestedAtMs: Date.now(),
          status: "pending",
        },
      });
    },
  };
}
