// The join page in link mode, as the local relay serves a room's role links (the token is the
// credential, no PIN): rooms made on the relay with a fresh account, the operator's side played
// by the test on the media socket, and the observer's view of a room timer's display link.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { startLinkProxy } from "../lib/linkProxy.mjs";
import { startOwnRelay } from "../lib/ownRelay.mjs";
import { launchChromium, waitFor } from "./harness.mjs";
import {
  assertLive,
  assertNotLive,
  PHONE,
  TELEVISION,
} from "./join_page_screens.mjs";
import {
  connectMedia,
  createRoom,
  localServices,
  openSocket,
  openViewers,
  signUp,
} from "./relay_room.mjs";

const OVERTIME_COLOUR = "rgb(255, 104, 110)";
const REFUSED =
  "This link has ended, or the Koravent relay could not be reached.";
const ROOM_FULL =
  "This room is full right now; this page joins by itself as soon as a place frees up.";
const DISPLAY_FULL =
  "This display link is full right now; this screen joins by itself as soon as a place frees up.";
// How many operator sockets a relay room takes.
const MEDIA_SOCKETS = 8;

const text = (page, selector) => page.locator(selector).textContent();
const style = (page, selector, property) =>
  page
    .locator(selector)
    .evaluate((el, name) => getComputedStyle(el)[name], property);

async function waitForText(page, selector, expected, timeoutMs = 10_000) {
  await waitFor(async () => (await text(page, selector)) === expected, {
    timeoutMs,
    what: `"${expected}" in ${selector} (now "${await text(page, selector)}")`,
  });
}

async function deviceIdOf(page) {
  return page.evaluate(() => sessionStorage.getItem("dravemilDeviceId"));
}

// A television and a phone open the room's display link through `proxy`, each pushed to
// `screens` as it opens (so the caller closes what opened), and show the operator's running
// "Breakout A". The pages' clocks are Playwright's, running on with the real one until the test
// runs them on further; so the test can see a stopped clock stay stopped.
async function openLiveScreens(browser, descriptor, operator, proxy, screens) {
  for (const [name, device] of [
    ["the television", TELEVISION],
    ["the phone", PHONE],
  ]) {
    const context = await browser.newContext(device);
    const page = await context.newPage();
    screens.push({ name, page, context });
    await page.clock.install({ time: Date.now() });
    await page.goto(proxy.through(descriptor.observerUrl));
    await page
      .locator("#room-card")
      .waitFor({ state: "visible", timeout: 10_000 });
    await operator.waitForFrame("request-snapshot", await deviceIdOf(page));
  }
  const now = Date.now();
  operator.send(
    roomTimerSnapshot(
      descriptor.roomId,
      {
        id: "7c9e6679-7425-40de-944b-e07fc1f90ae7",
        name: "Breakout A",
        createdAt: now - 60_000,
        durationSeconds: 600,
        storedRemaining: 600,
        endsAt: now + 600_000,
        started: true,
      },
      now,
    ),
  );
  for (const { name, page } of screens) {
    await waitForText(page, "#item-line", "Breakout A");
    await assertLive(page, { what: name });
  }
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
  let relayUrl;
  let accessToken;
  let browser;
  const media = [];

  before(async () => {
    const services = localServices();
    relayUrl = services.relay;
    accessToken = await signUp(services);
    browser = await launchChromium();
  });

  after(async () => {
    for (const side of media) await side.close();
    await browser?.close();
  });

  // A new room on the relay with its operator connected.
  async function openRoom(feature) {
    const descriptor = await createRoom(relayUrl, accessToken, feature);
    for (const key of ["mediaUrl", "protocolUrl", "pastorUrl", "observerUrl"]) {
      assert.ok(
        descriptor[key].startsWith(`${relayUrl}/join/`),
        `${key}: ${descriptor[key]}`,
      );
    }
    const operator = await connectMedia(descriptor);
    media.push(operator);
    return { descriptor, operator };
  }

  // A page on one of the descriptor's links in a fresh context; `beforeLoad` gets the page
  // first.
  async function openLink(url, { beforeLoad } = {}) {
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 },
    });
    const page = await context.newPage();
    if (beforeLoad) await beforeLoad(page);
    await page.goto(url);
    return { page, context };
  }

  test("a pastor link joins at once without a PIN and its requests reach media", async () => {
    const { descriptor, operator } = await openRoom("collaboration");
    const { page, context } = await openLink(descriptor.pastorUrl);
    await page
      .locator("#room-card")
      .waitFor({ state: "visible", timeout: 10_000 });
    assert.equal(await page.locator("#pin").count(), 0, "no PIN field");
    assert.equal(await text(page, "#connection-pill"), "Connected");
    assert.equal(await text(page, "#role-badge"), "pastor access");

    const deviceId = await deviceIdOf(page);
    const hello = await operator.waitForFrame("request-snapshot", deviceId);
    assert.equal(hello.sessionId, descriptor.roomId);

    await page.click("text=Request +5 min");
    const frame = await operator.waitForFrame("timing-request", deviceId);
    assert.equal(frame.sessionId, descriptor.roomId);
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

    // The operator ends the room: the page's socket closes with it.
    operator.send({ type: "session-ended" });
    await waitForText(page, "#connection-pill", "Disconnected");
    await context.close();
  });

  // A room whose operator places are all taken: the page on the media link is served, but its
  // socket is refused. Returns the other operator sockets.
  async function fillOperatorPlaces(descriptor) {
    const others = [];
    for (let i = 1; i < MEDIA_SOCKETS; i += 1) {
      others.push(await openSocket(descriptor.mediaSocketUrl));
    }
    return others;
  }

  // The button may still say "Try again" from an earlier refusal while a new try connects: the
  // refusal is its sentence. A page waiting for a place meets the refusal at its next try, up to
  // 30 s later.
  async function waitForRefusal(page) {
    await waitForText(page, "#feedback", REFUSED, 40_000);
    await waitForText(page, "#join-button", "Try again");
    assert.equal(
      await page.locator("#feedback").getAttribute("class"),
      "feedback error",
    );
    assert.equal(await page.locator("#room-card").isVisible(), false);
  }

  test("a full room says so and tries again by itself; once the room has ended the link speaks of the relay, not the Wi-Fi", async () => {
    const { descriptor, operator } = await openRoom("collaboration");
    const others = await fillOperatorPlaces(descriptor);
    try {
      const sockets = [];
      const { page, context } = await openLink(descriptor.mediaUrl, {
        beforeLoad: (p) => p.on("websocket", (ws) => sockets.push(ws.url())),
      });
      await waitForText(page, "#feedback", ROOM_FULL);
      assert.equal(
        await page.locator("#feedback").getAttribute("class"),
        "feedback",
        "waiting for a place is no error",
      );
      assert.equal(await page.locator("#join-button").isVisible(), false);
      assert.equal(await page.locator("#room-card").isVisible(), false);
      assert.equal(
        await text(page, "#join-card .pill"),
        "Secure internet room",
      );
      // It tries again by itself, each time on its own link's socket, no query.
      await waitFor(() => sockets.length >= 2, { what: "a second try" });
      const socketUrl = new URL(descriptor.mediaSocketUrl);
      assert.deepEqual(new Set(sockets), new Set([socketUrl.href]));
      assert.equal(await text(page, "#feedback"), ROOM_FULL);

      // The room ends while the page waits: its next try meets the ended room, which is final.
      operator.send({ type: "session-ended" });
      await operator.waitForFrame("session-ended", operator.deviceId);
      await waitForRefusal(page);
      const tries = sockets.length;
      await page.click("#join-button");
      await waitFor(() => sockets.length === tries + 1, {
        what: "the try of the button",
      });
      await waitForRefusal(page);

      // Opened anew, the ended room's link is no page any more.
      const reloaded = await page.goto(descriptor.mediaUrl);
      assert.equal(reloaded.status(), 410);
      assert.equal(
        await page.locator("body").textContent(),
        "This Koravent session has expired",
      );
      await context.close();
    } finally {
      for (const socket of others) socket.terminate();
    }
  });

  test("a link refused by a full room joins by itself once a place is free", async () => {
    const { descriptor } = await openRoom("collaboration");
    const others = await fillOperatorPlaces(descriptor);
    try {
      const { page, context } = await openLink(descriptor.mediaUrl);
      await waitForText(page, "#feedback", ROOM_FULL);

      const freed = others.pop();
      await new Promise((resolve) => {
        freed.once("close", resolve);
        freed.close(1000);
      });
      // Its tries wait 2 s, then 4 s: a freed place is taken within a few seconds.
      await page
        .locator("#room-card")
        .waitFor({ state: "visible", timeout: 20_000 });
      assert.equal(await page.locator("#join-card").isVisible(), false);
      assert.equal(await text(page, "#connection-pill"), "Connected");
      await context.close();
    } finally {
      for (const socket of others) socket.terminate();
    }
  });

  test("the observer link shows a room timer's name and its counting clock, no programme", async () => {
    const { descriptor, operator } = await openRoom("internet-display");
    const observerUrl = new URL(descriptor.observerUrl);
    assert.equal(observerUrl.searchParams.get("room"), descriptor.roomId);
    // The page's clock is a fake one, moved only by the test, so clocks are exact. It starts
    // at the real time (the relay refuses envelopes sent five minutes off its own clock) and
    // stands still at a known instant from before the page loads: only runFor moves it, so the
    // page never finds its link silent while the test's own clock stands.
    const startMs = Math.floor(Date.now() / 1000) * 1000;
    let now = startMs + 60_000;
    const { page, context } = await openLink(descriptor.observerUrl, {
      beforeLoad: async (p) => {
        await p.clock.install({ time: startMs });
        await p.clock.pauseAt(now);
      },
    });
    await page
      .locator("#room-card")
      .waitFor({ state: "visible", timeout: 10_000 });
    assert.equal(await text(page, "#role-badge"), "Read-only display");
    for (const hidden of ["#timing-controls", "#chat", "#timer-note"]) {
      assert.equal(await page.locator(hidden).isVisible(), false, hidden);
    }
    await operator.waitForFrame("request-snapshot", await deviceIdOf(page));

    const breakout = {
      id: "7c9e6679-7425-40de-944b-e07fc1f90ae7",
      name: "Breakout A",
      createdAt: startMs - 60_000,
      durationSeconds: 300,
      storedRemaining: 300,
      endsAt: now + 300_000,
      started: true,
    };
    const show = (room) =>
      operator.send(roomTimerSnapshot(descriptor.roomId, room, now));
    show(breakout);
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
      show({ ...breakout, ...c.room });
      await waitForText(page, "#clock", c.shown);
      const colour = await style(page, "#clock", "color");
      assert.equal(colour === OVERTIME_COLOUR, c.overtime, c.name);
    }
    await page.clock.runFor(1_000);
    await waitForText(page, "#clock", "\u22120:13");

    // Other snapshots still show their programme item and what comes next.
    const programmeSnapshot = roomTimerSnapshot(
      descriptor.roomId,
      breakout,
      now,
    );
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
    operator.send(programmeSnapshot);
    await waitForText(page, "#item-line", "Sermon");
    assert.equal(await text(page, "#next-line"), "Next: Closing song");
    assert.equal(await style(page, "#item-line", "textTransform"), "none");
    await context.close();
  });

  test("a display shows when its link is lost or its room has ended, and comes back with its link", async () => {
    const { descriptor, operator } = await openRoom("internet-display");
    // The screens reach the relay through a forwarder the test can cut, as a lost network.
    const proxy = await startLinkProxy(Number(new URL(relayUrl).port));
    const screens = [];
    try {
      await openLiveScreens(browser, descriptor, operator, proxy, screens);

      proxy.cut();
      for (const { name, page } of screens) {
        await assertNotLive(page, "Disconnected", { what: name });
        assert.equal(await text(page, "#connection-pill"), "Disconnected");
      }

      // The link comes back: each screen finds it by itself and counts on from the room's time.
      proxy.restore();
      for (const { name, page } of screens) {
        await assertLive(page, { what: name });
        assert.equal(await text(page, "#connection-pill"), "Connected");
      }

      // The operator ends the room: the screens lose their link, and their next try is told the
      // room is gone, which they say.
      operator.send({ type: "session-ended" });
      for (const { name, page } of screens) {
        await assertNotLive(page, REFUSED, { what: name });
        assert.equal(await page.locator("#room-card").isVisible(), true);
        assert.equal(await text(page, "#item-line"), "Breakout A");
      }
    } finally {
      for (const { context } of screens) await context.close();
      await proxy.close();
    }
  });
});

describe("a display whose link goes silent", () => {
  let services;
  let relay;
  let accessToken;
  let browser;

  before(async () => {
    services = localServices();
    // A relay of its own, which the test can freeze.
    relay = await startOwnRelay(services);
    accessToken = await signUp(services);
    browser = await launchChromium();
  });

  after(async () => {
    await browser?.close();
    await relay?.stop();
  });

  // The link stays open but nothing comes through it: a proxy that passes nothing, or a relay
  // process that hangs. The relay's keep-alive stops, and the screen must not go on saying
  // "Connected" over a clock it no longer hears about.
  const cases = [
    {
      name: "a proxy that passes nothing",
      silence: ({ proxy }) => proxy.silence(),
      restore: ({ proxy }) => proxy.restore(),
    },
    {
      name: "a frozen relay",
      silence: () => relay.freeze(),
      restore: () => relay.thaw(),
    },
  ];
  for (const c of cases) {
    test(`a display and a phone say Disconnected when their link goes silent, and come back by themselves: ${c.name}`, async () => {
      const descriptor = await createRoom(
        relay.url,
        accessToken,
        "internet-display",
      );
      const operator = await connectMedia(descriptor);
      const proxy = await startLinkProxy(relay.port);
      const screens = [];
      let silenced = false;
      try {
        await openLiveScreens(browser, descriptor, operator, proxy, screens);

        c.silence({ proxy });
        silenced = true;
        // Each screen's clock runs on past the 20 s a link may stay silent.
        for (const { name, page } of screens) {
          await assertNotLive(page, "Disconnected", { what: name });
          assert.equal(await text(page, "#connection-pill"), "Disconnected");
          assert.equal(await text(page, "#item-line"), "Breakout A");
        }

        c.restore({ proxy });
        silenced = false;
        for (const { name, page } of screens) {
          await assertLive(page, { what: name });
          assert.equal(await text(page, "#connection-pill"), "Connected");
        }
      } finally {
        if (silenced) c.restore({ proxy });
        for (const { context } of screens) await context.close();
        await proxy.close();
        await operator.close();
      }
    });
  }
});

describe("a display link of a full room", () => {
  let services;
  let relay;
  let accessToken;
  let browser;
  const crowd = [];

  before(async () => {
    services = localServices();
    // A relay of its own: the crowd below takes every viewer place of its room, and the
    // per-address caps leave it room to try. Nothing else meets it there.
    relay = await startOwnRelay(services, {
      flags: [
        "--max-sockets-per-address",
        "2000",
        "--max-viewers-per-address",
        "2000",
      ],
    });
    accessToken = await signUp(services);
    browser = await launchChromium();
  });

  after(async () => {
    for (const socket of crowd) socket.terminate();
    await browser?.close();
    await relay?.stop();
  });

  // A viewer of the crowd that takes a place someone else just left, once the relay has seen
  // them go.
  async function takeFreedPlace(url, speak) {
    for (let attempt = 0; attempt < 50; attempt += 1) {
      const [viewer] = await openViewers(url, 1, speak);
      if (viewer.inRoom) return viewer.socket;
    }
    throw new Error("no place freed up in 50 tries");
  }

  test("a display says its link is full and joins by itself once a place frees up, also when it comes back to a full room", async () => {
    const descriptor = await createRoom(
      relay.url,
      accessToken,
      "internet-display",
    );
    const operator = await connectMedia(descriptor);
    const proxy = await startLinkProxy(relay.port);
    const context = await browser.newContext(TELEVISION);
    try {
      const observerSocketUrl = descriptor.observerUrl
        .replace(/^http/, "ws")
        .replace("/join/", "/ws/")
        .replace(/\?.*$/, "");
      const breakout = {
        id: "7c9e6679-7425-40de-944b-e07fc1f90ae7",
        name: "Breakout A",
        createdAt: Date.now(),
        durationSeconds: 600,
        storedRemaining: 600,
        endsAt: Date.now() + 600_000,
        started: true,
      };
      const speak = () =>
        operator.send(
          roomTimerSnapshot(descriptor.roomId, breakout, Date.now()),
        );
      // More viewers than a room takes: every place is taken, the rest are told the room is full.
      const viewers = await openViewers(observerSocketUrl, 1_000, speak);
      const inRoom = viewers.filter((v) => v.inRoom);
      const turnedAway = viewers.filter((v) => !v.inRoom);
      crowd.push(...inRoom.map((v) => v.socket));
      assert.ok(inRoom.length > 0, "the room took viewers");
      assert.ok(turnedAway.length > 0, "the room filled up");
      assert.deepEqual(new Set(turnedAway.map((v) => v.code)), new Set([4429]));

      const page = await context.newPage();
      await page.clock.install({ time: Date.now() });
      await page.goto(proxy.through(descriptor.observerUrl));
      await waitForText(page, "#feedback", DISPLAY_FULL);
      assert.equal(
        await page.locator("#feedback").getAttribute("class"),
        "feedback",
      );
      assert.equal(await page.locator("#room-card").isVisible(), false);
      assert.equal(await page.locator("#join-button").isVisible(), false);
      const box = await page.locator("#feedback").boundingBox();
      assert.ok(
        box.y + box.height <= TELEVISION.viewport.height,
        "the sentence is on the screen",
      );

      // A viewer leaves: the display takes its place at its next try.
      crowd.pop().close(1000);
      await waitFor(
        async () => {
          if (await page.locator("#room-card").isVisible()) return true;
          await page.clock.runFor(500);
          return false;
        },
        { timeoutMs: 40_000, what: "the display to join" },
      );
      speak();
      await waitForText(page, "#item-line", "Breakout A");
      await assertLive(page, { what: "the display" });

      // Its link drops, and another viewer takes its place meanwhile: back, the display finds
      // the link full, says so over its stopped clock, and joins once a place frees up again.
      proxy.cut();
      await assertNotLive(page, "Disconnected", { what: "the display" });
      crowd.push(await takeFreedPlace(observerSocketUrl, speak));
      proxy.restore();
      await assertNotLive(page, DISPLAY_FULL, { what: "the display" });
      assert.equal(await page.locator("#room-card").isVisible(), true);
      crowd.pop().close(1000);
      await assertLive(page, { what: "the display" });
    } finally {
      await context.close();
      await proxy.close();
      await operator.close();
    }
  });
});
