// The local collaboration room in the real program: started through the page bridge, joined by
// the main window and a phone's WebSocket on 127.0.0.1, listed, revoked and stopped.
import assert from "node:assert/strict";
import crypto from "node:crypto";
import net from "node:net";
import { after, before, describe, test } from "node:test";

import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { signInThroughDialog } from "./accountDialog.mjs";
import { createProfile, launch, startDisplay, waitFor } from "./harness.mjs";
import { windowJoinsRoom } from "./operatorRoom.mjs";
import { openPhoneSocket } from "./phoneSocket.mjs";

// Every link of the room names loopback, and the phone below only ever connects there.
process.env.KORAVENT_LAN_PROBE_TARGET = "127.0.0.1";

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
    // Only a signed-in main window takes part in its room; signing in would stop a running one.
    await signInThroughDialog(app, await signUpAccount(sharedServices()));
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

    // The main window takes part in its own room as its media device.
    const windowDevice = await windowJoinsRoom(app);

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
    assert.equal(devices.length, 2);
    const phoneDevice = devices.find((device) => device.role === "pastor");
    assert.deepEqual(Object.keys(phoneDevice), ["deviceId", "role", "lastSeenAtMs"]);
    assert.equal(phoneDevice.deviceId, deviceId);

    assert.equal(await app.call("revoke_collaboration_device", { deviceId }), null);
    const notice = `{"deviceId":"${deviceId}","dravemil":"control","type":"access-revoked"}`;
    await waitFor(() => phone.texts.includes(notice), { what: "the revocation notice" });
    await waitFor(() => phone.closed(), { what: "the revoked phone's connection to close" });
    assert.deepEqual(
      (await app.call("list_collaboration_devices")).map((device) => device.deviceId),
      [windowDevice.deviceId],
    );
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
