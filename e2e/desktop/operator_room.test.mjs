// A phone in a local room of the real program asks the operator for more time: the request
// reaches the live console's request panel, the card and the sidebar badge, an approval moves
// the running quick timer once, the same request sent again moves nothing, and brisk operation
// of the timer keeps the operator's connection while the phone's clock follows it.
import assert from "node:assert/strict";
import crypto from "node:crypto";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, test } from "node:test";

import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { join, startRoom, text, waitFor, waitForText } from "../web/join_page_room.mjs";
import { ACTIVITY_KEY, runQuickTimerInRoom, TIMER_KEY } from "./operatorRoom.mjs";
import {
  CLICK,
  REQUEST_BADGE,
  REQUEST_PANEL_TEXT,
  ROOM_CARD_TEXT,
  STORED,
} from "./pageScripts.mjs";
import { openPhoneSocket } from "./phoneSocket.mjs";

const PANEL = 'section[aria-label="Operator requests and messages"]';
const PRESSES = 40;
const PRESS_EVERY_MS = 250;

// The join page's clock: minutes and seconds of a countdown that has not run out.
const phoneClock = (seconds) =>
  `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;

describe("a phone's timing request in the operator's room", () => {
  let room;
  let app;
  let phone;
  let phoneDeviceId;
  let rawPhone;
  let rawOperator;
  let request;

  const storedTimer = () => app.execute(STORED, [TIMER_KEY]);
  const appliedEntries = async () =>
    ((await app.execute(STORED, [ACTIVITY_KEY])) ?? []).filter(
      (entry) => entry.detail === "pastor's request was applied.",
    );
  const shows = (script, expected, what) =>
    waitFor(async () => (await app.execute(script)).includes(expected), {
      timeoutMs: 15_000,
      what,
    });
  // The phone counts down from the snapshots it received; the operator's timer is the truth.
  const phoneFollowsTimer = (what) =>
    waitFor(
      async () => {
        const { endsAt } = await storedTimer();
        const shown = await text(phone.page, "#clock");
        return shown === phoneClock(Math.ceil((endsAt - Date.now()) / 1000));
      },
      { timeoutMs: 15_000, what },
    );
  const framesOf = (socket, type) =>
    socket.texts.map((frame) => JSON.parse(frame)).filter((frame) => frame.payload?.type === type);

  before(async () => {
    // Only a signed-in main window takes part in its room.
    room = await startRoom({ account: await signUpAccount(sharedServices()) });
    app = room.app;
    await runQuickTimerInRoom(app);
    phone = await room.openPhone("pastor");
    await join(phone.page, room.room.pin);
    await phoneFollowsTimer("the phone's clock to show the running timer");
    // Every change of the window's room status from here on: the phone follows the snapshots
    // of the window's own connection, so that connection is up.
    await app.execute(
      `window.__roomStatuses = [];
       window.addEventListener("koravent-room-status", (event) =>
         window.__roomStatuses.push(event.detail));`,
    );
    phoneDeviceId = await phone.page.evaluate(() => sessionStorage.getItem("dravemilDeviceId"));
    rawPhone = await openPhoneSocket(
      room.room.port,
      `/ws/${room.tokens.pastor}?pin=${room.room.pin}`,
    );
    assert.equal(rawPhone.status(), 101);
    // Requests reach only the operator's link: a silent socket on it sees what the window gets.
    rawOperator = await openPhoneSocket(
      room.room.port,
      `/ws/${room.tokens.media}?pin=${room.room.pin}`,
    );
    assert.equal(rawOperator.status(), 101);
  });

  after(async () => {
    rawPhone?.destroy();
    rawOperator?.destroy();
    await room?.stop();
  });

  test("reaches the request panel, the card and the badge", async () => {
    await phone.page.click("text=Request +5 min");
    [{ request }] = await waitFor(
      () => {
        const frames = framesOf(rawOperator, "timing-request");
        return frames.length === 1 && frames.map((frame) => frame.payload);
      },
      { what: "the phone's request in the room" },
    );
    assert.equal(request.requestedBy.deviceId, phoneDeviceId);
    await shows(REQUEST_PANEL_TEXT, "pastor: +5 minutes", "the request in the panel");
    await shows(ROOM_CARD_TEXT, "pastor requests +5 minutes", "the request on the card");
    assert.equal(await app.execute(REQUEST_BADGE), "1");
  });

  test("an approval moves the timer by 5 minutes, once", async () => {
    const before = await storedTimer();
    assert.equal(await app.execute(CLICK, ["Approve", PANEL]), true);
    const moved = await waitFor(
      async () => {
        const timer = await storedTimer();
        return timer.endsAt !== before.endsAt && timer;
      },
      { what: "the approved request to move the timer" },
    );
    assert.equal(moved.endsAt - before.endsAt, 300_000);
    await waitForText(phone.page, "#request-status", "Approved by the controller.");
    await phoneFollowsTimer("the phone's clock to take the five minutes");
    const decisions = framesOf(rawPhone, "timing-decision");
    assert.deepEqual(
      decisions.map((frame) => [frame.payload.requestId, frame.payload.decision]),
      [[request.id, "approve"]],
    );
    assert.equal((await appliedEntries()).length, 1);
    await shows(REQUEST_PANEL_TEXT, "Nothing waiting", "the panel to empty");
    assert.equal(await app.execute(REQUEST_BADGE), "");
    assert.equal(await app.execute(ROOM_CARD_TEXT), "");
    assert.equal((await storedTimer()).endsAt, moved.endsAt);
  });

  test("the same request sent again moves nothing", async () => {
    const { endsAt } = await storedTimer();
    const [original] = framesOf(rawOperator, "timing-request");
    rawPhone.send(
      JSON.stringify({ ...original, messageId: crypto.randomUUID(), sentAtMs: Date.now() }),
    );
    // The operator answers a request it decided before with the same decision, and only that.
    await waitFor(() => framesOf(rawPhone, "timing-decision").length === 2, {
      what: "the remembered decision sent again",
    });
    const [, again] = framesOf(rawPhone, "timing-decision");
    assert.equal(again.payload.requestId, request.id);
    assert.equal(again.payload.decision, "approve");
    assert.equal((await storedTimer()).endsAt, endsAt);
    assert.equal((await appliedEntries()).length, 1);
    assert.match(await app.execute(REQUEST_PANEL_TEXT), /Nothing waiting/);
    assert.equal(await app.execute(REQUEST_BADGE), "");
  });

  test("forty presses of +1 min in ten seconds keep the operator connected", async () => {
    const { endsAt } = await storedTimer();
    const start = Date.now();
    for (let press = 0; press < PRESSES; press += 1) {
      await sleep(Math.max(0, start + press * PRESS_EVERY_MS - Date.now()));
      assert.equal(await app.execute(CLICK, ["+1 min", "main"]), true, `press ${press + 1}`);
    }
    const expectedEnd = endsAt + PRESSES * 60_000;
    await waitFor(async () => (await storedTimer()).endsAt === expectedEnd, {
      what: "every press to reach the timer",
    });
    await phoneFollowsTimer("the phone's clock to end at the timer's value");
    assert.deepEqual(await app.execute(`return window.__roomStatuses;`), []);
    const devices = await app.call("list_collaboration_devices");
    assert.equal(devices.filter((device) => device.role === "media").length, 1);
  });
});
