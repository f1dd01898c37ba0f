// A room timer on an internet display, all on 127.0.0.1 with no stand-ins: the real program
// signed in to the local account service, its relay address on the local relay, and a
// phone-sized Chromium on the link's viewer page. The viewer follows start, +1 min and pause,
// keeps following across a reload of the main window, and sees the room end with End link.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { signInThroughDialog } from "./accountDialog.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { SHELL_READY, STORED, STORED_IN_SESSION } from "./pageScripts.mjs";
import { openPhones, text } from "./phoneBrowser.mjs";
import { LINK_CONNECTION, LINKS_KEY, OFFERS_NEW_LINK, roomsPage, ROOMS_KEY } from "./roomsPage.mjs";

const ROOM = "Youth Hall";

// The viewer's clock text for whole seconds, as the viewer page writes it.
const clockText = (seconds) =>
  `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;

describe("a room timer's internet display link", () => {
  const program = useRunningProgram();
  let app;
  let rooms;
  let phones;
  let viewer;
  let link;

  const viewerClock = () => text(viewer.page, "#clock");
  const viewerShows = (pattern, what) =>
    waitFor(async () => pattern.test(await viewerClock()), { timeoutMs: 15_000, what });
  const badgeReads = (word) =>
    waitFor(async () => (await app.execute(LINK_CONNECTION)) === word, {
      what: `the badge "${word}"`,
    });
  // The viewer's clock once it stands still at the stored paused time.
  const viewerStandsAtPausedTime = () =>
    waitFor(
      async () => {
        const [room] = (await app.execute(STORED, [ROOMS_KEY])).rooms;
        const shown = await viewerClock();
        if (
          room.timer.endsAt !== null ||
          shown !== clockText(Math.round(room.timer.storedRemaining))
        )
          return undefined;
        await sleep(1_500);
        return (await viewerClock()) === shown ? shown : undefined;
      },
      { timeoutMs: 20_000, what: "the viewer to stand at the paused time" },
    );

  before(async () => {
    const services = sharedServices();
    assert.ok(services.relay, "the shared services run without a relay");
    app = program.app;
    await signInThroughDialog(app, await signUpAccount(services));
    rooms = roomsPage(app);
    await rooms.addRoom(ROOM);
    phones = await openPhones();
  });

  after(async () => {
    await phones?.close();
  });

  test("Create internet link makes a relay link whose viewer shows the room", async () => {
    await rooms.click("Create internet link");
    await badgeReads("connected");
    [link] = await app.execute(STORED_IN_SESSION, [LINKS_KEY]);
    assert.equal(link.descriptor.transport, "cloud");
    assert.equal(link.expiresAt - link.createdAt, link.descriptor.expiresInSeconds * 1000);
    viewer = await phones.open(link.descriptor.observerUrl);
    await waitFor(async () => (await text(viewer.page, "#item-line")) === ROOM, {
      timeoutMs: 15_000,
      what: "the room's name on the viewer",
    });
    await viewerShows(/^5:00$/, "the ready room's clock on the viewer");
  });

  test("the viewer follows start, +1 min and pause on the desktop", async () => {
    await rooms.click("Start");
    await viewerShows(/^4:5\d$/, "the viewer to count down");
    await rooms.click("+1 min");
    await viewerShows(/^5:5\d$/, "the added minute on the viewer");
    await rooms.click("Pause");
    await viewerStandsAtPausedTime();
  });

  test("after a reload of the main window the link reconnects and the viewer follows", async () => {
    await app.execute(`location.reload();`);
    await waitFor(() => app.execute(SHELL_READY), { what: "the reloaded shell" });
    await badgeReads("connected");
    const paused = await viewerClock();
    await rooms.click("Resume");
    await waitFor(async () => (await viewerClock()) !== paused, {
      timeoutMs: 15_000,
      what: "the viewer to count again",
    });
  });

  test("End link ends the relay room for the viewer and forgets the link", async () => {
    await rooms.click("End link");
    await viewer.showsConnection("Disconnected");
    assert.deepEqual(await app.execute(STORED_IN_SESSION, [LINKS_KEY]), []);
    const ended = await fetch(link.descriptor.observerUrl, { signal: AbortSignal.timeout(10_000) });
    assert.equal(ended.status, 410);
    await waitFor(() => app.execute(OFFERS_NEW_LINK), { what: "the card to offer a new link" });
  });
});
