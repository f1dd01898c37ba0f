// A relay restarted under a live display link and a live cloud room, all on 127.0.0.1 with no
// stand-ins: the real program signed in to the shared account service, and a relay of the
// test's own that trusts it, so the test can restart it without touching the relay other suites
// share. A restarted relay has lost every room; its answer to a socket of a lost room is final:
// the room card's link reads "unavailable" and the window stops opening sockets to the relay,
// End link offers a new link, and End room forgets the lost room.
//
// The display link's relay is the build's default, which only the shared relay can listen on;
// so the link is made on the own relay by the program's own command, kept as the program keeps
// its links, and taken up by a reload of the main window as every kept link is.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { restartOwnRelay, startOwnRelay } from "../lib/ownRelay.mjs";
import { signInThroughDialog } from "./accountDialog.mjs";
import { collaborationPage, openFromSidebar } from "./collaborationPage.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { SHELL_READY, STORED, STORED_IN_SESSION } from "./pageScripts.mjs";
import { LINK_CONNECTION, LINKS_KEY, OFFERS_NEW_LINK, roomsPage, ROOMS_KEY } from "./roomsPage.mjs";

const ROOM = "Overflow Hall";
const CLOUD_ROOM_KEY = "koravent-active-cloud-room";
const LOST_ROOM = "This collaboration room is no longer available";
// The longest wait between two tries of any of the window's room sockets (the page's and the
// bridge's back off to 10 s; a display link tries every 2 s). Three of them without a socket
// show that nothing retries.
const LONGEST_RETRY_MS = 10_000;
const QUIET_MS = 3 * LONGEST_RETRY_MS + 1_000;

const KEEP_LINKS = `sessionStorage.setItem(arguments[0], arguments[1]);`;
// Every WebSocket the window opens from now on is noted by its address.
const NOTE_SOCKETS = `
  if (!window.__openedSockets) {
    window.__openedSockets = [];
    window.WebSocket = new Proxy(window.WebSocket, {
      construct(target, args) {
        window.__openedSockets.push(String(args[0]));
        return Reflect.construct(target, args);
      },
    });
  }
  return true;`;
const SOCKETS_TO_PORT = `
  return window.__openedSockets.filter((url) => new URL(url).port === arguments[0]).length;`;

describe("a relay restarted under a live display link and a live cloud room", () => {
  const program = useRunningProgram();
  let services;
  let relay;
  let account;
  let app;
  let rooms;
  let page;

  const badgeReads = (word, timeoutMs = 15_000) =>
    waitFor(async () => (await app.execute(LINK_CONNECTION)) === word, {
      timeoutMs,
      what: `the link's connection "${word}"`,
    });
  const socketsToRelay = () => app.execute(SOCKETS_TO_PORT, [String(relay.port)]);

  before(async () => {
    services = sharedServices();
    relay = await startOwnRelay(services);
    account = await signUpAccount(services);
    app = program.app;
    await signInThroughDialog(app, account);
    rooms = roomsPage(app);
    await rooms.addRoom(ROOM);
    page = collaborationPage(app);
  });

  after(async () => {
    await relay?.stop();
  });

  test("the room timer's display link and the cloud room are live on the relay", async () => {
    const made = await app.invoke("create_cloud_collaboration_room", {
      relayUrl: relay.url,
      creationKey: account.accessToken,
      organisationId: account.organisationId,
      feature: "internet-display",
    });
    assert.equal(made.ok, true, made.error);
    const descriptor = made.value;
    const [timerRoom] = (await app.execute(STORED, [ROOMS_KEY])).rooms;
    const createdAt = Date.now();
    const kept = {
      timerRoomId: timerRoom.id,
      descriptor,
      createdAt,
      expiresAt: createdAt + descriptor.expiresInSeconds * 1000,
      connection: "connecting",
    };
    await app.execute(KEEP_LINKS, [LINKS_KEY, JSON.stringify([kept])]);
    await app.execute(`location.reload();`);
    await waitFor(() => app.execute(SHELL_READY), {
      timeoutMs: 30_000,
      what: "the reloaded shell",
    });
    await badgeReads("connected");
    const [link] = await app.execute(STORED_IN_SESSION, [LINKS_KEY]);
    assert.ok(
      link.descriptor.mediaSocketUrl.includes(`:${relay.port}/`),
      link.descriptor.mediaSocketUrl,
    );
    assert.equal(await app.execute(NOTE_SOCKETS), true);

    await page.open();
    await page.start("cloud", { relayUrl: relay.url });
    await page.shows("Communication is live");
    const room = await app.execute(STORED_IN_SESSION, [CLOUD_ROOM_KEY]);
    assert.equal(room.localAddress, relay.url);
  });

  test("after the restart both are unavailable and no socket to the relay is opened again", async () => {
    relay = await restartOwnRelay(services, relay);

    // Each client reaches the new relay on its next try and is told the room is gone.
    await page.shows(LOST_ROOM, { timeoutMs: 2 * LONGEST_RETRY_MS + 10_000 });
    await openFromSidebar(app, "/rooms");
    await badgeReads("unavailable", 2 * LONGEST_RETRY_MS + 10_000);

    // The window's sockets (the display link's and the room bridge's) stay away from the relay.
    const opened = await socketsToRelay();
    assert.ok(opened > 0, "the window's sockets were not seen reaching the relay");
    const deadline = Date.now() + QUIET_MS;
    while (Date.now() < deadline) {
      assert.equal(await app.execute(LINK_CONNECTION), "unavailable");
      await sleep(1_000);
    }
    assert.equal(await socketsToRelay(), opened, "a socket to the relay was opened again");
  });

  test("End link brings back Create internet link", async () => {
    await rooms.click("End link");
    await waitFor(() => app.execute(OFFERS_NEW_LINK), { what: "the card to offer a new link" });
    assert.deepEqual(await app.execute(STORED_IN_SESSION, [LINKS_KEY]), []);
  });

  test("End room forgets the lost room and returns to the start", async () => {
    await page.open();
    await page.shows(LOST_ROOM);
    await page.end();
    assert.equal(await app.execute(STORED_IN_SESSION, [CLOUD_ROOM_KEY]), null);
    assert.ok(!(await page.mainText()).includes(LOST_ROOM));
  });
});
