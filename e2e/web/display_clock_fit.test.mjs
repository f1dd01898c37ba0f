// The read-only display of a room (the observer's link, also the relay's viewer page) on real
// screens: the clock is as wide as a room timer can make it ("−1440:00") and as short as most
// ("20:00"), and either way it sits inside the screen, centred, with nothing to scroll. The room
// is one of the real program on 127.0.0.1; the operator's side is a media connection.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { join, PHONE, startRoom, waitForText } from "./join_page_room.mjs";

const SCREENS = [
  ["a 1280×720 screen", { viewport: { width: 1280, height: 720 } }],
  ["a 1920×1080 screen", { viewport: { width: 1920, height: 1080 } }],
  ["a phone in portrait", PHONE],
];

const CLOCKS = [
  [1_200_000, "20:00"],
  [-86_400_000, "\u22121440:00"],
];

// A paused room timer with this time left, under its room's name and before the next item.
function snapshotPayload(room, remainingMs) {
  const now = Date.now();
  return {
    type: "snapshot",
    snapshot: {
      sessionId: room.sessionId,
      roomName: "Sunday service",
      hostNowMs: now,
      revision: 1,
      timer: {
        programmeId: "prg-1",
        programmeItemId: "itm-1",
        programmeItemTitle: "Sermon",
        hostNowMs: now,
        startedAtMs: null,
        pausedAtMs: now,
        endsAtMs: null,
        durationMs: 1_800_000,
        remainingMs,
        adjustmentMs: 0,
        running: false,
        projectedFinishMs: null,
        revision: 1,
      },
      programme: {
        id: "prg-1",
        name: "Sunday service",
        currentItemId: "itm-1",
        items: [
          { id: "itm-1", title: "Sermon", durationSeconds: 1800, status: "current" },
          { id: "itm-2", title: "Closing song", durationSeconds: 240, status: "upcoming" },
        ],
      },
      devices: [],
      pendingRequests: [],
      recentMessages: [],
    },
  };
}

// The box of the clock's glyphs (not of its element, which is as wide as the page), the
// viewport and the page's scrollable size.
function measure() {
  const range = document.createRange();
  range.selectNodeContents(document.getElementById("clock"));
  const { left, right, top, bottom } = range.getBoundingClientRect();
  const page = document.scrollingElement;
  return {
    clock: { left, right, top, bottom },
    width: window.innerWidth,
    height: window.innerHeight,
    scrollWidth: page.scrollWidth,
    scrollHeight: page.scrollHeight,
  };
}

describe("the display clock on real screens", () => {
  let room;
  let media;

  before(async () => {
    room = await startRoom();
    media = await room.openMedia();
  });

  after(async () => {
    await room?.stop();
  });

  for (const [screen, device] of SCREENS) {
    test(`fits ${screen}, centred, with nothing to scroll`, async () => {
      const { page, context } = await room.openPhone("observer", { device });
      try {
        await join(page, room.room.pin);
        for (const [remainingMs, shown] of CLOCKS) {
          await media.send(snapshotPayload(room.room, remainingMs));
          await waitForText(page, "#clock", shown);
          const { clock, width, height, scrollWidth, scrollHeight } = await page.evaluate(measure);
          const what = `${shown} on ${screen}: ${JSON.stringify(clock)}`;
          assert.ok(clock.left >= 0 && clock.right <= width, what);
          assert.ok(clock.top >= 0 && clock.bottom <= height, what);
          // Centred to within a pixel or two of rounding.
          assert.ok(Math.abs((clock.left + clock.right) / 2 - width / 2) <= 2, what);
          assert.ok(scrollWidth <= width, `${what}: the page scrolls sideways (${scrollWidth})`);
          assert.ok(scrollHeight <= height, `${what}: the page is taller (${scrollHeight})`);
        }
      } finally {
        await context.close();
      }
    });
  }
});
