// The local collaboration room in the real program: started through the page bridge, joined by
// a phone's WebSocket on 127.0.0.1, listed, revoked and stopped.
import assert from "node:assert/strict";
import crypto from "node:crypto";
import net from "node:net";
import { after, before, describe, test } from "node:test";

import { createProfile, launch, startDisplay, waitFor } from "./harness.mjs";

// Every link of the room names loopback, and the phone below only ever connects there.
process.env.KORAVENT_LAN_PROBE_TARGET = "127.0.0.1";

// A phone's WebSocket, small and strict: masked text frames out, every text frame kept.
async function openPhoneSocket(port, target) {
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

function portAccepts(port) {
  return new Promise((resolve) => {
    const probe = net.connect({ host: "127.0.0.1", port });
    probe.on("connect", () => {
      probe.destroy();
      resolve(true);
    });
    probe.on("error", () => resolve(false));
  });
}

function tokenOf(url) {
  return url.slice(url.lastIndexOf("/") + 1);
}

describe("a local collaboration room", () => {
  let display;
  let profile;
  let app;
  let phone;

  before(async () => {
    display = await startDisplay();
    profile = createProfile();
    app = await launch(display, profile);
  });

  after(async () => {
    phone?.destroy();
    await app?.close();
    await profile?.dispose?.();
    await display?.stop();
  });

  test("starts, takes a phone's timing request, lists, revokes and stops", async () => {
    const room = await app.call("start_collaboration_room");
    assert.deepEqual(Object.keys(room), [
      "transport",
      "sessionId",
      "port",
      "localAddress",
      "mediaUrl",
      "protocolUrl",
      "pastorUrl",
      "observerUrl",
      "expiresInSeconds",
      "pin",
      "mediaSocketUrl",
    ]);
    assert.equal(room.transport, "local");
    assert.equal(room.localAddress, `http://127.0.0.1:${room.port}`);
    assert.match(room.pin, /^\d{6}$/);
    assert.equal(room.expiresInSeconds, 43200);
    assert.deepEqual(await app.call("get_collaboration_room"), room);
    assert.deepEqual(await app.call("start_collaboration_room"), room);

    const health = await fetch(`${room.localAddress}/health`);
    assert.equal(
      await health.text(),
      '{"dravemil":"collaboration","protocolVersion":1,"status":"available"}',
    );

    phone = await openPhoneSocket(room.port, `/ws/${tokenOf(room.pastorUrl)}?pin=${room.pin}`);
    assert.equal(phone.status(), 101);
    const deviceId = crypto.randomUUID();
    const requestText = JSON.stringify({
      dravemil: "collaboration",
      protocolVersion: 1,
      messageId: crypto.randomUUID(),
      sessionId: room.sessionId,
      senderDeviceId: deviceId,
      sentAtMs: Date.now(),
      payload: {
        type: "timing-request",
        request: {
          id: crypto.randomUUID(),
          sessionId: room.sessionId,
          programmeItemId: null,
          type: "wrap-up",
          adjustmentMs: 0,
          note: "Please wrap up",
          requestedBy: { deviceId, displayName: "Event Lead", role: "pastor" },
          requestedAtMs: Date.now(),
          status: "pending",
        },
      },
    });
    phone.send(requestText);
    await waitFor(() => phone.texts.includes(requestText), { what: "the request's echo" });

    const devices = await app.call("list_collaboration_devices");
    assert.equal(devices.length, 1);
    assert.deepEqual(Object.keys(devices[0]), ["deviceId", "role", "lastSeenAtMs"]);
    assert.equal(devices[0].deviceId, deviceId);
    assert.equal(devices[0].role, "pastor");

    assert.equal(await app.call("revoke_collaboration_device", { deviceId }), null);
    const notice = `{"deviceId":"${deviceId}","dravemil":"control","type":"access-revoked"}`;
    await waitFor(() => phone.texts.includes(notice), { what: "the revocation notice" });
    await waitFor(() => phone.closed(), { what: "the revoked phone's connection to close" });
    assert.deepEqual(await app.call("list_collaboration_devices"), []);
    assert.equal(
      (await app.invoke("revoke_collaboration_device", { deviceId: "not-a-device" })).error,
      "invalid device id",
    );

    assert.equal(await app.call("stop_collaboration_room"), null);
    assert.equal(await app.call("get_collaboration_room"), null);
    await waitFor(async () => !(await portAccepts(room.port)), {
      what: "the room's port to close",
    });
    assert.equal(
      (await app.invoke("revoke_collaboration_device", { deviceId })).error,
      "no collaboration room",
    );
  });
});
