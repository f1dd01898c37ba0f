// The join page that phones load from a role link, against a room of the real program on
// 127.0.0.1, in a phone-sized Chromium. The operator's side is a media connection.
import assert from "node:assert/strict";
import crypto from "node:crypto";
import { after, before, describe, test } from "node:test";

import {
  join,
  PHONE,
  startRoom,
  text,
  waitFor,
  waitForText,
} from "./join_page_room.mjs";
import { assertLive, assertNotLive, TELEVISION } from "./join_page_screens.mjs";

const UUID_V4 =
  /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const OVERTIME_COLOUR = "rgb(255, 104, 110)";
const REFUSED =
  "The code was not accepted, or the controller could not be reached.";

function snapshotPayload(
  room,
  timer,
  { hostNowMs = Date.now(), programme, recentMessages = [] } = {},
) {
  const snapshot = {
    sessionId: room.sessionId,
    roomName: "Sunday service",
    hostNowMs,
    revision: 1,
    timer: {
      programmeId: null,
      programmeItemId: null,
      programmeItemTitle: "Sermon",
      hostNowMs,
      startedAtMs: null,
      pausedAtMs: null,
      endsAtMs: null,
      durationMs: 1_800_000,
      remainingMs: 0,
      adjustmentMs: 0,
      running: false,
      projectedFinishMs: null,
      revision: 1,
      ...timer,
    },
    devices: [],
    pendingRequests: [],
    recentMessages,
  };
  if (programme) snapshot.programme = programme;
  return { type: "snapshot", snapshot };
}

function teamMessage(room, deviceId, role, messageText) {
  return {
    type: "operational-message",
    message: {
      id: crypto.randomUUID(),
      sessionId: room.sessionId,
      programmeItemId: null,
      text: messageText,
      urgent: false,
      requiresAcknowledgement: false,
      sentBy: { deviceId, displayName: "Operator", role },
      sentAtMs: Date.now(),
    },
  };
}

async function framesOfType(media, type) {
  return (await media.frames()).filter((frame) => frame.payload?.type === type);
}

// Waits until the page says "Access revoked" with every socket it opened (`sockets` of them)
// closed; then runs the page's clock on past every retry it could have set (their waits double
// from 2 s to 30 s) and checks that none came round: no socket more, the same words.
async function revokedAndStill(page, { name, role }, sockets) {
  await waitForText(page, "#connection-pill", "Access revoked");
  const opened = () =>
    page.evaluate(() => ({
      count: window.__joinSockets.length,
      open: window.__joinSockets.filter(
        (socket) => socket.readyState !== WebSocket.CLOSED,
      ).length,
    }));
  await waitFor(async () => (await opened()).open === 0, {
    what: `${name}'s socket to close`,
  });
  assert.equal((await opened()).count, sockets, `${name}: sockets opened`);
  if (role === "observer")
    await assertNotLive(page, "Access revoked", { what: name });
  await page.clock.runFor(5 * 60_000);
  assert.deepEqual(
    await opened(),
    { count: sockets, open: 0 },
    `${name}: no try more`,
  );
  assert.equal(await text(page, "#connection-pill"), "Access revoked", name);
  assert.equal(await page.locator("#room-card").isVisible(), true, name);
}

describe("the join page on a phone", () => {
  let room;
  let media;

  before(async () => {
    room = await startRoom();
    media = await room.openMedia();
  });

  after(async () => {
    await room?.stop();
  });

  test("the PIN field keeps digits only and asks for all six", async () => {
    const { page, context } = await room.openPhone("pastor");
    assert.equal(await page.title(), "Join Koravent");
    assert.equal(
      await text(page, "#feedback"),
      "Your role link and room code are both required.",
    );
    const cases = [
      { typed: "12a3-4b", kept: "1234" },
      { typed: "98 76 54 32", kept: "987654" },
      { typed: "abc", kept: "" },
    ];
    for (const { typed, kept } of cases) {
      await page.fill("#pin", "");
      await page.locator("#pin").pressSequentially(typed);
      assert.equal(await page.inputValue("#pin"), kept, `typed "${typed}"`);
    }
    await page.fill("#pin", "");
    await page.locator("#pin").pressSequentially("12345");
    await page.click("#join-button");
    assert.equal(
      await text(page, "#feedback"),
      "Enter the complete six-digit room code.",
    );
    assert.equal(
      await page.locator("#feedback").getAttribute("class"),
      "feedback error",
    );
    assert.equal(await page.evaluate(() => document.activeElement.id), "pin");
    assert.equal(await page.locator("#join-button").textContent(), "Join room");
    await context.close();
  });

  test("a wrong PIN is refused and offers another try", async () => {
    const { page, context } = await room.openPhone("pastor");
    const wrong = String((Number(room.room.pin) + 1) % 1_000_000).padStart(
      6,
      "0",
    );
    await page.fill("#pin", wrong);
    await page.click("#join-button");
    await waitForText(page, "#join-button", "Try again");
    assert.equal(await text(page, "#feedback"), REFUSED);
    assert.equal(await page.locator("#join-button").isEnabled(), true);
    assert.equal(await page.locator("#room-card").isVisible(), false);
    await context.close();
  });

  test("the right PIN joins and the clock follows the host's snapshots", async () => {
    const { page, context } = await room.openPhone("pastor");
    await join(page, room.room.pin);
    assert.equal(await text(page, "#connection-pill"), "Connected");
    assert.equal(await text(page, "#role-badge"), "pastor access");
    const deviceId = await page.evaluate(() =>
      sessionStorage.getItem("dravemilDeviceId"),
    );
    await waitFor(
      async () =>
        (await framesOfType(media, "request-snapshot")).some(
          (f) => f.senderDeviceId === deviceId,
        ),
      { what: "the phone's request for a snapshot" },
    );
    assert.equal(
      await page.evaluate(
        (id) => sessionStorage.getItem(`dravemilRoomPin:${id}`),
        room.room.sessionId,
      ),
      room.room.pin,
    );

    // The host's clock runs two minutes behind the phone's: the page shows the host's time.
    const hostNowMs = Date.now() - 120_000;
    const cases = [
      {
        name: "running",
        timer: {
          endsAtMs: hostNowMs + 330_000,
          running: true,
          remainingMs: 330_000,
        },
        hostNowMs,
        shown: /^5:(30|29|28)$/,
        overtime: false,
      },
      {
        name: "paused",
        timer: { remainingMs: 65_400 },
        shown: /^1:05$/,
        overtime: false,
      },
      {
        name: "overtime",
        timer: { remainingMs: -12_000 },
        shown: /^\u22120:12$/,
        overtime: true,
      },
      {
        name: "long",
        timer: { remainingMs: 4_500_000 },
        shown: /^75:00$/,
        overtime: false,
      },
    ];
    const programme = {
      id: "prg-1",
      name: "Sunday service",
      currentItemId: "itm-2",
      items: [
        {
          id: "itm-1",
          title: "Welcome",
          durationSeconds: 300,
          status: "completed",
        },
        {
          id: "itm-2",
          title: "Sermon",
          durationSeconds: 1800,
          status: "current",
        },
        {
          id: "itm-3",
          title: "Closing song",
          durationSeconds: 240,
          status: "upcoming",
        },
      ],
    };
    for (const c of cases) {
      await media.send(
        snapshotPayload(room.room, c.timer, {
          hostNowMs: c.hostNowMs,
          programme,
        }),
      );
      await waitFor(async () => c.shown.test(await text(page, "#clock")), {
        what: `the ${c.name} clock (now "${await text(page, "#clock")}")`,
      });
      const colour = await page
        .locator("#clock")
        .evaluate((el) => getComputedStyle(el).color);
      assert.equal(
        colour === OVERTIME_COLOUR,
        c.overtime,
        `${c.name}: colour ${colour}`,
      );
    }
    assert.equal(await text(page, "#item-line"), "Sermon");
    assert.equal(await text(page, "#next-line"), "Next: Closing song");

    await media.send(
      snapshotPayload(room.room, {
        remainingMs: 60_000,
        programmeItemTitle: "Prayer",
      }),
    );
    await waitForText(page, "#item-line", "Prayer");
    assert.equal(await page.locator("#next-line").isVisible(), false);
    await context.close();
  });

  test("timing requests reach the controller and the last one's decision is shown", async () => {
    const { page, context } = await room.openPhone("protocol");
    await join(page, room.room.pin);
    const deviceId = await page.evaluate(() =>
      sessionStorage.getItem("dravemilDeviceId"),
    );
    const requestsOfPhone = async () =>
      (await framesOfType(media, "timing-request")).filter(
        (f) => f.senderDeviceId === deviceId,
      );

    await page.click("text=Request +5 min");
    const [frame] = await waitFor(
      async () => {
        const frames = await requestsOfPhone();
        return frames.length === 1 && frames;
      },
      { what: "the +5 min request at the media connection" },
    );
    // The room forwards only frames that passed its checks; these are the fields the operator reads.
    const { request } = frame.payload;
    assert.deepEqual(Object.keys(request), [
      "id",
      "sessionId",
      "programmeItemId",
      "type",
      "adjustmentMs",
      "note",
      "requestedBy",
      "requestedAtMs",
      "status",
    ]);
    assert.equal(request.type, "adjust-time");
    assert.equal(request.adjustmentMs, 300_000);
    assert.equal(request.note, "");
    assert.equal(request.status, "pending");
    assert.equal(request.sessionId, room.room.sessionId);
    assert.deepEqual(request.requestedBy, {
      deviceId,
      displayName: "protocol",
      role: "protocol",
    });
    assert.equal(
      await text(page, "#request-status"),
      "Request sent to the controller.",
    );

    await media.send({
      type: "timing-decision",
      requestId: request.id,
      decision: "approve",
    });
    await waitForText(page, "#request-status", "Approved by the controller.");
    assert.equal(
      await page.evaluate(() =>
        sessionStorage.getItem("dravemilLastRequestId"),
      ),
      null,
    );

    // Two requests in a row: a decision on the first is not shown, the second's is.
    await page.click("text=Request −5 min");
    await page.click("text=Ask to wrap up");
    const [less, wrapUp] = await waitFor(
      async () => {
        const frames = await requestsOfPhone();
        return (
          frames.length === 3 && frames.slice(1).map((f) => f.payload.request)
        );
      },
      { what: "the −5 min and wrap-up requests" },
    );
    assert.equal(less.adjustmentMs, -300_000);
    assert.deepEqual(
      [wrapUp.type, wrapUp.adjustmentMs, wrapUp.note],
      ["wrap-up", 0, "Please wrap up"],
    );

    await media.send({
      type: "timing-decision",
      requestId: less.id,
      decision: "approve",
    });
    await media.send(
      teamMessage(
        room.room,
        media.deviceId,
        "media",
        "after the first decision",
      ),
    );
    await waitFor(
      async () =>
        (await text(page, "#message-list")).includes(
          "after the first decision",
        ),
      {
        what: "the message sent after the first decision",
      },
    );
    assert.equal(
      await text(page, "#request-status"),
      "Request sent to the controller.",
    );
    await media.send({
      type: "timing-decision",
      requestId: wrapUp.id,
      decision: "counter",
    });
    await waitForText(page, "#request-status", "Request declined.");
    await context.close();
  });

  test("team messages are sent trimmed and shown as text, never as markup", async () => {
    const { page, context, dialogs } = await room.openPhone("pastor");
    await join(page, room.room.pin);
    const markup = "<img src=x onerror=alert(1)>";
    await media.send(teamMessage(room.room, media.deviceId, "media", markup));
    await waitFor(
      async () =>
        (await page.locator("#message-list .text").allTextContents()).includes(
          markup,
        ),
      {
        what: "the message with markup, as text",
      },
    );
    assert.equal(await page.locator("#message-list img").count(), 0);
    assert.equal(await page.locator("#message-list li.empty").count(), 0);
    assert.deepEqual(dialogs, []);

    await page.fill("#message-input", "   Sermon runs long   ");
    await page.press("#message-input", "Enter");
    assert.equal(await page.inputValue("#message-input"), "");
    const deviceId = await page.evaluate(() =>
      sessionStorage.getItem("dravemilDeviceId"),
    );
    const sent = await waitFor(
      async () =>
        (await framesOfType(media, "operational-message")).find(
          (f) => f.senderDeviceId === deviceId,
        ),
      { what: "the phone's message at the media connection" },
    );
    assert.equal(sent.payload.message.text, "Sermon runs long");
    assert.deepEqual(sent.payload.message.sentBy, {
      deviceId,
      displayName: "pastor",
      role: "pastor",
    });
    // The phone's own message appears once the room echoes it back.
    await waitFor(
      async () =>
        (await page.locator("#message-list .text").allTextContents()).includes(
          "Sermon runs long",
        ),
      {
        what: "the echo of the phone's own message",
      },
    );
    await context.close();
  });

  test("revocation shows Access revoked and closes the connection", async () => {
    const { page, context } = await room.openPhone("pastor");
    await join(page, room.room.pin);
    const deviceId = await page.evaluate(() =>
      sessionStorage.getItem("dravemilDeviceId"),
    );
    await room.app.call("revoke_collaboration_device", { deviceId });
    await waitForText(page, "#connection-pill", "Access revoked");
    await waitFor(
      () =>
        page.evaluate(
          () => window.__joinSockets.at(-1).readyState === WebSocket.CLOSED,
        ),
      {
        what: "the revoked phone's socket to close",
      },
    );
    assert.equal(await text(page, "#connection-pill"), "Access revoked");
    await context.close();
  });

  // A phone revoked while it holds the room, and a television revoked while it is off: each
  // reads "Access revoked" once back (the room tells a barred device at its first frame), stays
  // so across a reload (the page opens no socket then), and its own retries never come round.
  test("a revoked phone and display stay revoked across reloads and try no more", async () => {
    for (const screen of [
      { name: "the phone", role: "pastor", device: PHONE, away: false },
      {
        name: "the television",
        role: "observer",
        device: TELEVISION,
        away: true,
      },
    ]) {
      const { page, context } = await room.openPhone(screen.role, {
        device: screen.device,
        // Playwright's clock, so that the page's own retry timers can be run on.
        beforeLoad: (p) => p.clock.install({ time: Date.now() }),
      });
      await join(page, room.room.pin);
      const deviceId = await page.evaluate(() =>
        sessionStorage.getItem("dravemilDeviceId"),
      );
      if (screen.away) {
        // Switched off: the tab keeps its session, and the room hears nothing of it.
        const link = page.url();
        await page.goto("about:blank");
        await room.app.call("revoke_collaboration_device", { deviceId });
        await page.goto(link);
      } else {
        await room.app.call("revoke_collaboration_device", { deviceId });
      }
      // The page learnt it on the one socket it had open.
      await revokedAndStill(page, screen, 1);

      await page.reload();
      await revokedAndStill(page, screen, 0);
      await context.close();
    }
  });

  test("the observer link is a read-only display without controls", async () => {
    const { page, context } = await room.openPhone("observer");
    assert.equal(await text(page, "#role-badge"), "Read-only display");
    await join(page, room.room.pin);
    assert.equal(await page.locator("#fullscreen-button").isVisible(), true);
    for (const hidden of [
      "#timing-controls",
      "#request-status",
      "#chat",
      "#timer-note",
    ]) {
      assert.equal(await page.locator(hidden).isVisible(), false, hidden);
    }
    for (const control of [
      "Request −5 min",
      "Request +5 min",
      "Ask to wrap up",
      "Send message",
    ]) {
      assert.equal(await page.getByText(control).isVisible(), false, control);
    }
    await media.send(
      snapshotPayload(room.room, {
        remainingMs: 65_400,
        programmeItemTitle: "Sermon",
      }),
    );
    await waitForText(page, "#clock", "1:05");
    await context.close();
  });

  test("without crypto.randomUUID the page makes version-4 ids, and a reload rejoins", async () => {
    const { page, context } = await room.openPhone("protocol", {
      withoutRandomUuid: true,
    });
    assert.equal(
      await page.evaluate(() => typeof crypto.randomUUID),
      "undefined",
    );
    await join(page, room.room.pin);
    const deviceId = await page.evaluate(() =>
      sessionStorage.getItem("dravemilDeviceId"),
    );
    assert.match(deviceId, UUID_V4);
    // The room forwards only frames whose ids it accepts.
    const [request] = await waitFor(
      async () => {
        const frames = (await framesOfType(media, "request-snapshot")).filter(
          (f) => f.senderDeviceId === deviceId,
        );
        return frames.length === 1 && frames;
      },
      { what: "the request for a snapshot with the page's own ids" },
    );
    assert.match(request.messageId, UUID_V4);

    await page.reload();
    await page
      .locator("#room-card")
      .waitFor({ state: "visible", timeout: 10_000 });
    assert.equal(
      await page.evaluate(() => sessionStorage.getItem("dravemilDeviceId")),
      deviceId,
    );
    await waitFor(
      async () =>
        (await framesOfType(media, "request-snapshot")).filter(
          (f) => f.senderDeviceId === deviceId,
        ).length === 2,
      { what: "the reloaded page's request for a snapshot" },
    );
    await context.close();
  });

  // Last: it ends the room the tests above share.
  test("End room: a display's clock stops where it was, dims and says Disconnected", async () => {
    const screens = [];
    for (const [name, device] of [
      ["the television", TELEVISION],
      ["the phone", PHONE],
    ]) {
      const { page, context } = await room.openPhone("observer", {
        device,
        // Playwright's clock, running with the real one until the test runs it on further.
        beforeLoad: (p) => p.clock.install({ time: Date.now() }),
      });
      await join(page, room.room.pin);
      screens.push({ name, page, context });
    }
    // Each page asks the operator for a snapshot once the room has taken its socket; the one
    // sent after both asked reaches both.
    const deviceIds = await Promise.all(
      screens.map(({ page }) =>
        page.evaluate(() => sessionStorage.getItem("dravemilDeviceId")),
      ),
    );
    await waitFor(
      async () => {
        const askers = (await framesOfType(media, "request-snapshot")).map(
          (frame) => frame.senderDeviceId,
        );
        return deviceIds.every((id) => askers.includes(id));
      },
      { what: "both screens' requests for a snapshot" },
    );
    const hostNowMs = Date.now();
    await media.send(
      snapshotPayload(
        room.room,
        { endsAtMs: hostNowMs + 600_000, running: true, remainingMs: 600_000 },
        { hostNowMs },
      ),
    );
    for (const { name, page } of screens)
      await assertLive(page, { what: name });

    await room.app.call("stop_collaboration_room");
    for (const { name, page } of screens) {
      await assertNotLive(page, "Disconnected", { what: name });
      assert.equal(await text(page, "#connection-pill"), "Disconnected");
      assert.equal(await text(page, "#item-line"), "Sermon");
    }
    for (const { context } of screens) await context.close();
  });
});
