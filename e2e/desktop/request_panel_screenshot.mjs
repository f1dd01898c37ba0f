// Saves docs/live-requests.png: the quick timer's live console in the real program under Xvfb
// while its local room holds a pastor's pending request for five more minutes and a team
// message, shown in the request panel, on the card and on the sidebar badge.
// Run: node e2e/desktop/request_panel_screenshot.mjs   (KORAVENT_BIN or build/koravent, and
// KORAVENT_SERVICES: the window signs in to the local account service to take part in its room)
import crypto from "node:crypto";
import fs from "node:fs";
import { fileURLToPath } from "node:url";

import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { envelope, startRoom, waitFor } from "../web/join_page_room.mjs";
import { runQuickTimerInRoom } from "./operatorRoom.mjs";
import { REQUEST_BADGE } from "./pageScripts.mjs";
import { openPhoneSocket } from "./phoneSocket.mjs";

const SCREENSHOT = fileURLToPath(new URL("../../docs/live-requests.png", import.meta.url));

const room = await startRoom({ account: await signUpAccount(sharedServices()) });
let pastor;
try {
  const { app } = room;
  const { sessionId, port, pin } = room.room;
  await runQuickTimerInRoom(app);
  pastor = await openPhoneSocket(port, `/ws/${room.tokens.pastor}?pin=${pin}`);
  const deviceId = crypto.randomUUID();
  const sentBy = { deviceId, displayName: "Pastor Daniel", role: "pastor" };
  const send = (payload) => pastor.send(JSON.stringify(envelope(room.room, deviceId, payload)));
  send({
    type: "operational-message",
    message: {
      id: crypto.randomUUID(),
      sessionId,
      programmeItemId: null,
      text: "The baptism runs long. Can the band hold the closing song?",
      urgent: false,
      requiresAcknowledgement: false,
      sentBy,
      sentAtMs: Date.now(),
    },
  });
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
  await waitFor(async () => (await app.execute(REQUEST_BADGE)) === "2", {
    timeoutMs: 15_000,
    what: "both items in the inbox",
  });
  // The page has changed since the last frame the webview drew: let it draw twice.
  await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 500)));`,
  );
  const png = await app.request("GET", "/screenshot");
  fs.mkdirSync(new URL("../../docs/", import.meta.url), { recursive: true });
  fs.writeFileSync(SCREENSHOT, Buffer.from(png, "base64"));
  console.log(`saved ${SCREENSHOT}`);
} finally {
  pastor?.destroy();
  await room.stop();
}
