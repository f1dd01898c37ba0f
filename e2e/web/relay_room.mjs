// Rooms on the local relay for the browser tests: an account signed up on the local account
// service, a room made with POST /v1/rooms as the desktop makes it, and the operator's side of
// the room (the media socket) played by the test. The services are the stack that `make test`
// starts (scripts/services --test-mode); its ready line is in KORAVENT_SERVICES.
import crypto from "node:crypto";
import path from "node:path";
import { createRequire } from "node:module";

import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { waitFor, webDir } from "./harness.mjs";

const WebSocket = createRequire(path.join(webDir, "package.json"))("ws");

// The running account service and relay. Throws, so that every test of the caller fails, when
// they are not up: these tests must never pass without the relay.
export function localServices() {
  const services = sharedServices();
  if (!services.relay) {
    throw new Error(
      `the local services run without a relay: ${process.env.KORAVENT_SERVICES}`,
    );
  }
  return services;
}

async function postJson(url, headers, body) {
  const response = await fetch(url, {
    method: "POST",
    headers,
    body,
    signal: AbortSignal.timeout(10_000),
  });
  const text = await response.text();
  if (!response.ok) {
    throw new Error(`POST ${url} answered ${response.status}: ${text}`);
  }
  return JSON.parse(text);
}

// A fresh account's access token; the account has no workspace.
export async function signUp(services) {
  return (await signUpAccount(services, { ensureWorkspace: false }))
    .accessToken;
}

// A new room's descriptor: the request the desktop sends (empty body, bearer token, feature),
// for an account without a workspace.
export function createRoom(relayUrl, accessToken, feature) {
  return postJson(
    `${relayUrl}/v1/rooms`,
    {
      authorization: `Bearer ${accessToken}`,
      "x-koravent-feature": feature,
    },
    "",
  );
}

// An envelope of the room, as the desktop builds it.
export function envelope(roomId, deviceId, payload) {
  return {
    dravemil: "collaboration",
    protocolVersion: 1,
    messageId: crypto.randomUUID(),
    sessionId: roomId,
    senderDeviceId: deviceId,
    sentAtMs: Date.now(),
    payload,
  };
}

// Opens a socket on a room's link (its `mediaSocketUrl` for the operator). Resolves with the
// socket once open; rejects when the relay refuses it.
export function openSocket(url) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(url, { handshakeTimeout: 10_000 });
    socket.once("open", () => resolve(socket));
    socket.once("unexpected-response", (_request, response) =>
      reject(new Error(`the relay refused the socket: ${response.statusCode}`)),
    );
    socket.once("error", reject);
  });
}

// Opens `count` sockets on a link, a batch of 16 at a time: the relay lets one address keep 32
// connections waiting (handshakes not yet answered, and refused sockets not yet closed), and a
// busy machine then answers every handshake in time. Once all have opened, `speak` has the operator say something, which tells
// them apart: the room's sockets hear it, those it turned away were closed. Resolves with each
// socket, whether the room took it and, if not, its close code.
export async function openViewers(url, count, speak) {
  const viewers = [];
  while (viewers.length < count) {
    const batch = Array.from(
      { length: Math.min(16, count - viewers.length) },
      () => {
        const socket = new WebSocket(url, { handshakeTimeout: 30_000 });
        const opened = new Promise((resolve, reject) => {
          socket.once("open", resolve);
          socket.once("unexpected-response", (_request, response) =>
            reject(
              new Error(`the relay refused a socket: ${response.statusCode}`),
            ),
          );
          socket.once("error", reject);
        });
        const fate = new Promise((resolve) => {
          socket.once("message", () => resolve({ inRoom: true }));
          socket.once("close", (code) => resolve({ inRoom: false, code }));
        });
        return { socket, opened, fate };
      },
    );
    viewers.push(...batch);
    try {
      await Promise.all(batch.map((viewer) => viewer.opened));
    } catch (error) {
      // None is left open to keep the test's process alive.
      for (const viewer of viewers) viewer.socket.terminate();
      throw error;
    }
  }
  speak();
  const fates = await Promise.all(viewers.map((viewer) => viewer.fate));
  return viewers.map((viewer, i) => ({ socket: viewer.socket, ...fates[i] }));
}

// The operator's side of a room: the media socket, every envelope it receives, and what it
// sends. close() ends the socket without ending the room.
export async function connectMedia(descriptor) {
  const deviceId = crypto.randomUUID();
  const socket = await openSocket(descriptor.mediaSocketUrl);
  const received = [];
  socket.on("message", (data, isBinary) => {
    if (isBinary) return;
    try {
      received.push(JSON.parse(data.toString()));
    } catch {
      // The relay sends envelopes only; the test looks at those it can read.
    }
  });
  const closed = new Promise((resolve) => socket.once("close", resolve));
  return {
    deviceId,
    // The first envelope of the payload type from the device (any device when not given).
    waitForFrame(type, from) {
      return waitFor(
        () =>
          received.find(
            (f) =>
              f.payload?.type === type &&
              (from === undefined || f.senderDeviceId === from),
          ),
        { what: `a "${type}" envelope at the operator's socket` },
      );
    },
    send(payload) {
      socket.send(
        JSON.stringify(envelope(descriptor.roomId, deviceId, payload)),
      );
    },
    async close() {
      socket.close(1000);
      await closed;
    },
  };
}
