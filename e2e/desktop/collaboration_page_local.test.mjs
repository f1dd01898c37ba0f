// A local room run from the Collaboration page of the real program: started in the offline
// mode, its PIN and five role links shown, the Quiz Coordinator link opened as a read-only
// display, phones in a phone-sized Chromium on 127.0.0.1 joined, listed and chatting both ways,
// one revoked, and the room ended under the others.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import {
  REQUEST_CENTRE,
  ROLE_LABELS,
  ROLE_LINKS,
  roleLinksInOrder,
  SHOWN_LINKS,
  TEAM_CHAT,
  useCollaborationPageWithPhones,
} from "./collaborationPage.mjs";
import { waitFor } from "./harness.mjs";
import { join, text } from "./phoneBrowser.mjs";

// Every link of the room names loopback, and the phones only ever connect there.
process.env.KORAVENT_LAN_PROBE_TARGET = "127.0.0.1";

describe("a local room run from the Collaboration page", () => {
  const suite = useCollaborationPageWithPhones();
  let app;
  let page;
  let phones;
  let room;
  // The page's links by label, as it shows them.
  let shown;
  const joined = {};

  before(() => {
    ({ app, page, phones } = suite);
  });

  test("Start shows the PIN, the host and the five role links", async () => {
    await page.start("local");
    room = await app.call("get_collaboration_room");
    assert.equal(room.transport, "local");
    assert.equal(room.localAddress, `http://127.0.0.1:${room.port}`);

    const main = await page.mainText();
    assert.equal(/Session PIN\s*(\d{6})/.exec(main)?.[1], room.pin);
    assert.ok(main.includes(`Host: ${room.localAddress}`), main);
    const expected = [
      ["Event Lead", room.pastorUrl],
      ["Coordinator", room.protocolUrl],
      ["Operator", room.mediaUrl],
      ["Audience Display", room.observerUrl],
      ["Quiz Coordinator", `${room.observerUrl}?view=quiz`],
    ];
    const links = await app.execute(SHOWN_LINKS, [ROLE_LINKS]);
    shown = Object.fromEntries(ROLE_LABELS.map((label, at) => [label, links[at]]));
    assert.deepEqual(roleLinksInOrder(await page.sectionText(ROLE_LINKS), expected), expected);
    assert.deepEqual(links, expected.map(([, link]) => link));
    await page.shows("Communication is live");
    await page.shows("No pending requests.", { within: REQUEST_CENTRE });
  });

  test("the Quiz Coordinator link opens a read-only display of the room", async () => {
    const display = await phones.open(shown["Quiz Coordinator"]);
    assert.equal(await text(display.page, "#role-badge"), "Read-only display");
    await join(display.page, room.pin);
    joined.display = display;
  });

  test("phones join, are listed, and chat with the operator both ways", async () => {
    for (const [role, label] of [
      ["pastor", "Event Lead"],
      ["protocol", "Coordinator"],
    ]) {
      const phone = await phones.open(shown[label]);
      await join(phone.page, room.pin);
      joined[role] = phone;
      await page.shows(`${(await phone.deviceId()).slice(0, 8)} · active`);
    }
    await page.shows("This host");

    await joined.pastor.say("The choir needs two more minutes.");
    await page.shows("The choir needs two more minutes.", { within: TEAM_CHAT });
    await page.sendChat("Understood, holding the countdown.");
    await joined.pastor.hears("Understood, holding the countdown.");
    await joined.protocol.hears("Understood, holding the countdown.");
  });

  test("Revoke asks first, then the phone reads Access revoked", async () => {
    const deviceId = await joined.pastor.deviceId();
    assert.equal(
      await page.revoke(deviceId),
      "Revoke this pastor device? It will lose access immediately.",
    );
    await joined.pastor.showsConnection("Access revoked");
    await waitFor(async () => !(await page.mainText()).includes(deviceId.slice(0, 8)), {
      what: "the revoked device to leave the list",
    });
    const listed = (await app.call("list_collaboration_devices")).map((device) => device.deviceId);
    assert.ok(!listed.includes(deviceId));
    assert.ok(listed.includes(await joined.protocol.deviceId()));
  });

  test("End room leaves the other phones Disconnected", async () => {
    await page.end();
    for (const phone of [joined.protocol, joined.display]) await phone.showsConnection("Disconnected");
    assert.equal(await app.call("get_collaboration_room"), null);
  });
});
