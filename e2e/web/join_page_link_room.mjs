// A stand-in room server on 127.0.0.1 for the join page's link mode, as the relay serves it:
// GET /join/{token} answers exactly what the room library answers (status, headers, page,
// printed by the build's koravent_join_page_render), and /ws/{token} takes the socket without a
// PIN. The test plays the media side: it sees every frame the pages send and sends envelopes
// to every page connected.
import { spawnSync } from "node:child_process";
import crypto from "node:crypto";
import http from "node:http";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

import { launchChromium, webDir } from "./harness.mjs";

const { WebSocketServer } = createRequire(path.join(webDir, "package.json"))(
  "ws",
);

const repository = fileURLToPath(new URL("../../", import.meta.url));
const renderer = path.join(
  path.dirname(
    process.env.KORAVENT_BIN ?? path.join(repository, "build", "koravent"),
  ),
  "koravent_join_page_render",
);

export const ROLES = ["media", "pastor", "protocol", "observer"];

// The answer of the room library for one link, split into what a Node server sends.
function renderedAnswer(roomId, token, role) {
  const run = spawnSync(renderer, [roomId, token, role, "link"], {
    maxBuffer: 4 * 1024 * 1024,
  });
  if (run.status !== 0) {
    throw new Error(
      `${renderer} failed (build the target koravent_join_page_render): ${run.error ?? run.stderr}`,
    );
  }
  const raw = run.stdout;
  const end = raw.indexOf("\r\n\r\n");
  const [statusLine, ...lines] = raw.subarray(0, end).toString().split("\r\n");
  const headers = {};
  for (const line of lines) {
    const colon = line.indexOf(":");
    headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
  }
  return {
    status: Number(statusLine.split(" ")[1]),
    headers,
    body: raw.subarray(end + 4),
  };
}

function envelope(roomId, deviceId, payload) {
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

function refuseUpgrade(socket, status, reason) {
  socket.end(
    `HTTP/1.1 ${status} ${reason}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`,
  );
}

// Starts the stand-in room and the browser. stop() ends both.
export async function startLinkRoom() {
  const roomId = crypto.randomUUID();
  const mediaDeviceId = crypto.randomUUID();
  const tokens = Object.fromEntries(
    ROLES.map((role) => [role, crypto.randomBytes(16).toString("hex")]),
  );
  const answers = new Map(
    ROLES.map((role) => [
      tokens[role],
      renderedAnswer(roomId, tokens[role], role),
    ]),
  );
  const endedTokens = new Set();
  const upgrades = [];
  const frames = [];
  const sockets = new Set();

  const server = http.createServer((request, response) => {
    const token = request.url.match(/^\/join\/([0-9a-f]+)$/)?.[1];
    const answer = token && answers.get(token);
    if (!answer) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(answer.status, answer.headers).end(answer.body);
  });
  const socketServer = new WebSocketServer({ noServer: true });
  server.on("upgrade", (request, socket, head) => {
    upgrades.push(request.url);
    const token = request.url.match(/^\/ws\/([0-9a-f]+)$/)?.[1];
    if (!token || !answers.has(token))
      return refuseUpgrade(socket, 404, "Not Found");
    if (endedTokens.has(token)) return refuseUpgrade(socket, 410, "Gone");
    socketServer.handleUpgrade(request, socket, head, (ws) => {
      sockets.add(ws);
      ws.on("close", () => sockets.delete(ws));
      ws.on("message", (data, isBinary) => {
        if (isBinary) return;
        try {
          frames.push(JSON.parse(data.toString()));
        } catch {
          // The room would refuse it; the test only looks at the frames it can read.
        }
      });
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;

  let browser;
  try {
    browser = await launchChromium();
  } catch (error) {
    server.close();
    throw error;
  }
  return {
    roomId,
    tokens,
    base,
    upgrades,
    // Every frame the pages sent, of one payload type.
    framesOfType: (type) => frames.filter((f) => f.payload?.type === type),
    // The media side's envelope to every page connected.
    send(payload) {
      const text = JSON.stringify(envelope(roomId, mediaDeviceId, payload));
      for (const ws of sockets) ws.send(text);
    },
    // An ended room's links are refused as the relay refuses them; reopened, they work again.
    endLink: (role) => endedTokens.add(tokens[role]),
    reopenLink: (role) => endedTokens.delete(tokens[role]),
    closeSockets() {
      for (const ws of sockets) ws.close(1000);
    },
    // A page on the role's link in a fresh context; `beforeLoad` gets the page first.
    async openLink(role, { beforeLoad } = {}) {
      const context = await browser.newContext({
        viewport: { width: 390, height: 844 },
      });
      const page = await context.newPage();
      if (beforeLoad) await beforeLoad(page);
      await page.goto(`${base}/join/${tokens[role]}`);
      return { page, context };
    },
    async stop() {
      await browser.close();
      for (const ws of sockets) ws.terminate();
      socketServer.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
