// The join page in link mode (a relay's role links: the token is the credential, no PIN),
// served with the room library's own answer by a stand-in room server on 127.0.0.1, and the
// observer's view of a room timer's display link.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { startLinkRoom } from "./join_page_link_room.mjs";
import { waitFor } from "./harness.mjs";

const OVERTIME_COLOUR = "rgb(255, 104, 110)";
const REFUSED =
  "This link has ended, or the Koravent relay could not be reached.";
// The page's clock is a fake one, moved only by the test, so clocks are exact.
const START_MS = Date.UTC(2026, 11, 20, 10, 0, 0);

const text = (page, selector) => page.locator(selector).textContent();
const style = (page, selector, property) =>
  page
    .locator(selector)
    .evaluate((el, name) => getComputedStyle(el)[name], property);

async function waitForText(page, selector, expected) {
  await waitFor(async () => (await text(page, selector)) === expected, {
    what: `"${expected}" in ${selector} (now "${await text(page, selector)}")`,
  });
}

async function deviceIdOf(page) {
  return page.evaluate(() => sessionStorage.getItem("dravemilDeviceId"));
}

async function waitForFrame(room, type, deviceId) {
  return waitFor(
    () => room.framesOfType(type).find((f) => f.senderDeviceId === deviceId),
    { what: `a "${type}" frame from the page` },
  );
}

// What a room timer's display link sends once a second: the room as the timer's only item,
// no programme, no quiz.
function roomTimerSnapshot(sessionId, room, now) {
  const running = room.endsAt !== null;
  const remainingSeconds = running
    ? (room.endsAt - now) / 1000
    : room.storedRemaining;
  return {
    type: "snapshot",
    snapshot: {
      sessionId,
      roomName: room.name,
      hostNowMs: now,
      revision: Math.max(1, Math.round(room.createdAt + now / 1000)),
      timer: {
        programmeId: null,
        programmeItemId: room.id,
        programmeItemTitle: room.name,
        hostNowMs: now,
        startedAtMs: null,
        pausedAtMs: room.started && !running ? now : null,
        endsAtMs: room.endsAt,
        durationMs: room.durationSeconds * 1000,
        remainingMs: remainingSeconds * 1000,
        adjustmentMs: 0,
        running,
        projectedFinishMs: room.endsAt,
        revision: Math.max(1, Math.round(now / 1000)),
      },
      devices: [],
      pendingRequests: [],
      recentMessages: [],
    },
  };
}

describe("the join page on a relay's link", () => {
  let room;

  before(async () => {
    room = await startLinkRoom();
  });

  after(async () => {
    await room?.stop();
  });

  test("a pastor link joins at once without a PIN and its requests reach media", async () => {
    const { page, context } = await room.openLink("pastor");
    await page
      .locator("#room-card")
      .waitFor({ state: "visible", timeout: 10_000 });
    assert.equal(await page.locator("#pin").count(), 0, "no PIN field");
    assert.equal(await text(page, "#connection-pill"), "Connected");
    assert.equal(await text(page, "#role-badge"), "pastor access");
    assert.ok(
      room.upgrades.includes(`/ws/${room.tokens.pastor}`),
      `the socket of the page's own link, no query: ${room.upgrades}`,
    );

    const deviceId = await deviceIdOf(page);
    const hello = await waitForFrame(room, "request-snapshot", deviceId);
    assert.equal(hello.sessionId, room.roomId);

    await page.click("text=Request +5 min");
    const frame = await waitForFrame(room, "timing-request", deviceId);
    assert.equal(frame.payload.request.adjustmentMs, 300_000);
    assert.deepEqual(frame.payload.request.requestedBy, {
      deviceId,
      displayName: "pastor",
      role: "pastor",
    });
    assert.equal(
      await text(page, "#request-status"),
      "Request sent to the controller.",
    );
    assert.deepEqual(
      await page.evaluate(() =>
        Object.keys(sessionStorage).filter((k) =>
          k.startsWith("dravemilRoomPin:"),
        ),
      ),
      [],
      "no PIN is stored",
    );

    room.closeSockets();
    await waitForText(page, "#connection-pill", "Disconnected");
    await context.close();
  });

  test("an ended link speaks of the relay, not the Wi-Fi, and can be tried again", async () => {
    room.endLink("protocol");
    const { page, context } = await room.openLink("protocol");
    await waitForText(page, "#join-button", "Try again");
    assert.equal(await text(page, "#feedback"), REFUSED);
    assert.equal(
      await page.locator("#feedback").getAttribute("class"),
      "feedback error",
    );
    assert.equal(await text(page, "#join-card .pill"), "Secure internet room");
    assert.equal(await page.locator("#room-card").isVisible(), false);

    room.reopenLink("protocol");
    await page.click("#join-button");
    await page
      .locator("#room-card")
      .waitFor({ state: "visible", timeout: 10_000 });
    assert.equal(await page.locator("#join-button").isVisible(), false);
    await context.close();
  });

  test("the observer link shows a room timer's name and its counting clock, no programme", async () => {
    const { page, context } = await room.openLink("observer", {
      beforeLoad: (p) => p.clock.install({ time: START_MS }),
    });
    // Stops the page's clock at a known instant, well after loading; from here only runFor
    // moves it.
    let now = START_MS + 60_000;
    await page.clock.pauseAt(now);
    await page
      .locator("#room-card")
      .waitFor({ state: "visible", timeout: 10_000 });
    assert.equal(await text(page, "#role-badge"), "Read-only display");
    for (const hidden of ["#timing-controls", "#chat", "#timer-note"]) {
      assert.equal(await page.locator(hidden).isVisible(), false, hidden);
    }
    await waitForFrame(room, "request-snapshot", await deviceIdOf(page));

    const breakout = {
      id: "7c9e6679-7425-40de-944b-e07fc1f90ae7",
      name: "Breakout A",
      createdAt: START_MS - 60_000,
      durationSeconds: 300,
      storedRemaining: 300,
      endsAt: now + 300_000,
      started: true,
    };
    room.send(roomTimerSnapshot(room.roomId, breakout, now));
    await waitForText(page, "#clock", "5:00");
    assert.equal(await text(page, "#item-line"), "Breakout A");
    assert.equal(await style(page, "#item-line", "textTransform"), "uppercase");
    assert.equal(await page.locator("#next-line").isVisible(), false);

    await page.clock.runFor(2_000);
    now += 2_000;
    await waitForText(page, "#clock", "4:58");

    const cases = [
      {
        name: "paused",
        room: { endsAt: null, storedRemaining: 65.4 },
        shown: "1:05",
        overtime: false,
      },
      {
        name: "running in overtime",
        room: { endsAt: now - 12_000 },
        shown: "\u22120:12",
        overtime: true,
      },
    ];
    for (const c of cases) {
      room.send(
        roomTimerSnapshot(room.roomId, { ...breakout, ...c.room }, now),
      );
      await waitForText(page, "#clock", c.shown);
      const colour = await style(page, "#clock", "color");
      assert.equal(colour === OVERTIME_COLOUR, c.overtime, c.name);
    }
    await page.clock.runFor(1_000);
    await waitForText(page, "#clock", "\u22120:13");

    // Other snapshots still show their programme item and what comes next.
    const programmeSnapshot = roomTimerSnapshot(room.roomId, breakout, now);
    Object.assign(programmeSnapshot.snapshot.timer, {
      programmeId: "prg-1",
      programmeItemId: "itm-1",
      programmeItemTitle: "Sermon",
    });
    programmeSnapshot.snapshot.programme = {
      id: "prg-1",
      name: "Sunday service",
      currentItemId: "itm-1",
      items: [
        {
          id: "itm-1",
          title: "Sermon",
          durationSeconds: 1800,
          status: "current",
        },
        {
          id: "itm-2",
          title: "Closing song",
          durationSeconds: 240,
          status: "upcoming",
        },
      ],
    };
    room.send(programmeSnapshot);
    await waitForText(page, "#item-line", "Sermon");
    assert.equal(await text(page, "#next-line"), "Next: Closing song");
    assert.equal(await style(page, "#item-line", "textTransform"), "none");
    await context.close();
  });
});
