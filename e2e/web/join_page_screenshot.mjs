// Writes docs/join-page.png: the join page of an Event Lead phone in a room of the real program
// on 127.0.0.1, with a running item, the next one and a few team messages.
// Usage: node e2e/web/join_page_screenshot.mjs   (KORAVENT_BIN or build/koravent)
import crypto from "node:crypto";
import { fileURLToPath } from "node:url";

import { join, startRoom, waitFor } from "./join_page_room.mjs";

const output = fileURLToPath(
  new URL("../../docs/join-page.png", import.meta.url),
);

function message(room, role, text, minutesAgo) {
  return {
    id: crypto.randomUUID(),
    sessionId: room.sessionId,
    programmeItemId: null,
    text,
    urgent: false,
    requiresAcknowledgement: false,
    sentBy: { deviceId: crypto.randomUUID(), displayName: role, role },
    sentAtMs: Date.now() - minutesAgo * 60_000,
  };
}

const room = await startRoom();
try {
  const media = await room.openMedia();
  const { page } = await room.openPhone("pastor");
  await join(page, room.room.pin);
  const now = Date.now();
  await media.send({
    type: "snapshot",
    snapshot: {
      sessionId: room.room.sessionId,
      roomName: "Sunday service",
      hostNowMs: now,
      revision: 7,
      timer: {
        programmeId: "prg-sunday",
        programmeItemId: "itm-sermon",
        programmeItemTitle: "Sermon",
        hostNowMs: now,
        startedAtMs: now - 1_020_000,
        pausedAtMs: null,
        endsAtMs: now + 1_080_500,
        durationMs: 2_100_000,
        remainingMs: 1_080_500,
        adjustmentMs: 0,
        running: true,
        projectedFinishMs: now + 1_080_500,
        revision: 7,
      },
      programme: {
        id: "prg-sunday",
        name: "Sunday service",
        currentItemId: "itm-sermon",
        items: [
          {
            id: "itm-welcome",
            title: "Welcome",
            durationSeconds: 300,
            status: "completed",
          },
          {
            id: "itm-sermon",
            title: "Sermon",
            durationSeconds: 2100,
            status: "current",
          },
          {
            id: "itm-song",
            title: "Closing song",
            durationSeconds: 240,
            status: "upcoming",
          },
        ],
      },
      devices: [],
      pendingRequests: [],
      recentMessages: [
        message(
          room.room,
          "media",
          "Lyrics for the closing song are loaded.",
          6,
        ),
        message(
          room.room,
          "protocol",
          "Offering baskets are ready at the back.",
          3,
        ),
      ],
    },
  });
  await waitFor(
    async () => (await page.locator("#item-line").textContent()) === "Sermon",
    {
      what: "the snapshot on the phone",
    },
  );
  await page.click("text=Request +5 min");
  await waitFor(
    async () => (await page.locator("#request-status").textContent()) !== "",
    { what: "the request status" },
  );
  await page.screenshot({ path: output, fullPage: true });
  console.log(`wrote ${output}`);
} finally {
  await room.stop();
}
