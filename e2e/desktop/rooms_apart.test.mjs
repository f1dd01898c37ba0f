// Rooms of the real program stay apart: a phone's message and timing request in one local room,
// End room, a new room started from the Collaboration page of the same window (no reload). The
// operator's page shows nothing of the first room, a new phone in the second room sees neither,
// and approving the first room's request moves no timer and tells the new room nothing.
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, test } from "node:test";

import {
  openFromSidebar,
  REQUEST_CENTRE,
  TEAM_CHAT,
  useCollaborationPageWithPhones,
} from "./collaborationPage.mjs";
import { waitFor } from "./harness.mjs";
import { ACTIVITY_KEY, TIMER_KEY } from "./operatorRoom.mjs";
import { STORED } from "./pageScripts.mjs";
import { join, text } from "./phoneBrowser.mjs";
import { openPhoneSocket } from "./phoneSocket.mjs";

// Every link of the room names loopback, and the phones only ever connect there.
process.env.KORAVENT_LAN_PROBE_TARGET = "127.0.0.1";

const FIRST_ROOM_MESSAGE = "The choir is running late in the first room.";
// Time for a decision, were one made, to reach the room: the operator answers in milliseconds.
const DECISION_GRACE_MS = 3_000;

const tokenOf = (url) => url.slice(url.lastIndexOf("/") + 1);

describe("a room's messages and requests stay in that room", () => {
  const suite = useCollaborationPageWithPhones();
  let app;
  let page;
  let phones;
  let firstRoom;
  let secondRoom;
  let firstRequestId;
  // A phone's raw connection to the second room, with every frame the room sent it.
  let listener;
  const framesOf = (type) =>
    listener.texts
      .map((frame) => JSON.parse(frame))
      .filter((frame) => frame.payload?.type === type);

  before(() => {
    ({ app, page, phones } = suite);
  });

  after(() => listener?.destroy());

  test("a message and a request reach the operator in the first room", async () => {
    await page.start("local");
    firstRoom = await app.call("get_collaboration_room");
    const phone = await phones.open(firstRoom.pastorUrl);
    await join(phone.page, firstRoom.pin);
    await phone.say(FIRST_ROOM_MESSAGE);
    await phone.page.click("text=Request +5 min");
    firstRequestId = await waitFor(
      () => phone.page.evaluate(() => sessionStorage.getItem("dravemilLastRequestId")),
      { what: "the phone's request id" },
    );
    await page.shows(FIRST_ROOM_MESSAGE, { within: TEAM_CHAT });
    await page.shows("pastor requests +5 minutes", { within: REQUEST_CENTRE });
  });

  test("after End and a new room, the operator's page shows nothing of the first", async () => {
    await page.end();
    await page.start("local");
    secondRoom = await app.call("get_collaboration_room");
    assert.notEqual(secondRoom.sessionId, firstRoom.sessionId);
    await page.shows("Communication is live");
    await page.shows("No pending requests.", { within: REQUEST_CENTRE });
    assert.ok(!(await page.sectionText(TEAM_CHAT)).includes(FIRST_ROOM_MESSAGE));
  });

  test("a new phone in the second room sees neither the message nor the request", async () => {
    // Away from the page, the window's own room connection describes the room to the phones.
    await openFromSidebar(app, "/quick-timer");
    const phone = await phones.open(secondRoom.pastorUrl);
    await join(phone.page, secondRoom.pin);
    await waitFor(async () => (await text(phone.page, "#clock")) !== "--:--", {
      timeoutMs: 15_000,
      what: "the operator's snapshot on the new phone",
    });
    listener = await openPhoneSocket(
      secondRoom.port,
      `/ws/${tokenOf(secondRoom.pastorUrl)}?pin=${secondRoom.pin}`,
    );
    assert.equal(listener.status(), 101);
    // A few of the window's two-second snapshots.
    const snapshots = await waitFor(
      () => framesOf("snapshot").length >= 2 && framesOf("snapshot"),
      {
        timeoutMs: 15_000,
        what: "the window's snapshots in the second room",
      },
    );
    for (const { payload } of snapshots) {
      assert.equal(payload.snapshot.sessionId, secondRoom.sessionId);
      assert.deepEqual(payload.snapshot.recentMessages, []);
      assert.deepEqual(payload.snapshot.pendingRequests, []);
    }
    const shown = await text(phone.page, "#message-list");
    assert.ok(!shown.includes(FIRST_ROOM_MESSAGE), shown);
    assert.equal(shown, "No messages yet. Start the conversation below.");
  });

  test("approving the first room's request is refused", async () => {
    const timerBefore = await app.execute(STORED, [TIMER_KEY]);
    await app.execute(
      `window.dispatchEvent(new CustomEvent("koravent-media-inbox-decision", {
         detail: { kind: "timing", requestId: arguments[0], decision: "approve" },
       }));`,
      [firstRequestId],
    );
    await sleep(DECISION_GRACE_MS);
    assert.deepEqual(framesOf("timing-decision"), []);
    assert.deepEqual(await app.execute(STORED, [TIMER_KEY]), timerBefore);
    const applied = ((await app.execute(STORED, [ACTIVITY_KEY])) ?? []).filter(
      (entry) => entry.detail === "pastor's request was applied.",
    );
    assert.deepEqual(applied, []);
  });
});
