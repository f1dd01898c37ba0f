// An internet room run from the Collaboration page of the real program, against the real
// account service, relay and PostgreSQL on 127.0.0.1 (no stand-ins): an account signed in
// through the program, a quick timer running, the room made on the relay, an Event Lead's phone
// asking for five more minutes, one approval, and the room ended for the phone. The relay's
// refusals reach the page command as the program's own texts.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { sharedServices, signUpAccount, startServices } from "../lib/accountServices.mjs";
import { signInThroughDialog } from "./accountDialog.mjs";
import {
  collaborationPage,
  openFromSidebar,
  REQUEST_CENTRE,
} from "./collaborationPage.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { startQuickTimer, TIMER_KEY } from "./operatorRoom.mjs";
import { STORED } from "./pageScripts.mjs";
import { openPhones, waitForText } from "./phoneBrowser.mjs";

const CLOUD_ROOM = `return JSON.parse(sessionStorage.getItem("koravent-active-cloud-room") ?? "null");`;
// What the live console's request panel does when its Approve is pressed.
const PANEL_APPROVES = `
  window.dispatchEvent(new CustomEvent("koravent-media-inbox-decision",
    { detail: { kind: "timing", requestId: arguments[0], decision: "approve" } }));`;

const SESSION_EXPIRED =
  "Your account session has expired. Sign in again to create an internet room.";
const VERIFICATION_UNAVAILABLE =
  "Account verification is temporarily unavailable. Try again, or use a local room.";

describe("an internet room run from the Collaboration page", () => {
  const program = useRunningProgram();
  let services;
  let account;
  let app;
  let page;
  let phones;
  let phone;
  let room;
  let requestId;

  const storedTimer = () => app.execute(STORED, [TIMER_KEY]);

  before(async () => {
    services = sharedServices();
    assert.ok(services.relay, "the shared services run without a relay");
    account = await signUpAccount(services);
    app = program.app;
    await signInThroughDialog(app, account);
    await openFromSidebar(app, "/quick-timer");
    await startQuickTimer(app);
    page = collaborationPage(app);
    await page.open();
    phones = await openPhones();
  });

  after(async () => {
    await phones?.close();
  });

  test("Start in internet mode shows the remote room, live on the relay", async () => {
    await page.start("cloud", { relayUrl: services.relay });
    await page.shows("ANYWHERE");
    await page.shows("Communication is live");
    await page.shows(`Relay: ${services.relay}`);
    room = await app.execute(CLOUD_ROOM);
    assert.equal(room.transport, "cloud");
    assert.equal(room.localAddress, services.relay);
    assert.equal(room.pin, "");
    assert.equal(room.port, 0);
    assert.ok(room.pastorUrl.startsWith(`${services.relay}/`), room.pastorUrl);
  });

  test("the Event Lead's phone asks for five more minutes and the request centre shows it", async () => {
    phone = await phones.open(room.pastorUrl);
    await phone.inRoom();
    await phone.page.click("#request-more");
    await waitForText(phone.page, "#request-status", "Request sent to the controller.");
    requestId = await phone.page.evaluate(() => sessionStorage.getItem("dravemilLastRequestId"));
    await page.shows("pastor requests +5 minutes", { within: REQUEST_CENTRE });
  });

  test("Approve adds 300 s to the running timer once, and the phone is told", async () => {
    const before = await storedTimer();
    await page.click("Approve", REQUEST_CENTRE);
    const moved = await waitFor(
      async () => {
        const timer = await storedTimer();
        return timer.endsAt !== before.endsAt && timer;
      },
      { what: "the approval to move the timer" },
    );
    assert.equal(moved.endsAt - before.endsAt, 300_000);
    await waitForText(phone.page, "#request-status", "Approved by the controller.");
    await page.shows("No pending requests.", { within: REQUEST_CENTRE });

    // The decision is handled as the event is dispatched; the timer stays where it is.
    await app.execute(PANEL_APPROVES, [requestId]);
    assert.equal((await storedTimer()).endsAt, moved.endsAt);
  });

  test("End room ends the relay room for the phone", async () => {
    await page.end();
    await phone.showsConnection("Disconnected");
    assert.equal(await app.execute(CLOUD_ROOM), null);
    const link = await fetch(room.pastorUrl, { signal: AbortSignal.timeout(10_000) });
    assert.equal(link.status, 410);
  });

  test("a creation key the relay does not accept gives the expired-session text", async () => {
    const answer = await app.invoke("create_cloud_collaboration_room", {
      relayUrl: services.relay,
      creationKey: "not-a-token",
      organisationId: account.organisationId,
      feature: "collaboration",
    });
    assert.deepEqual(answer, { ok: false, error: SESSION_EXPIRED, errorType: "string" });
  });

  test("a relay whose account service is out of service gives the unavailable text", async () => {
    // An own stack, so the shared one keeps serving the other suites.
    const own = await startServices();
    try {
      const owner = await signUpAccount(own);
      const call = () =>
        app.invoke("create_cloud_collaboration_room", {
          relayUrl: own.relay,
          creationKey: owner.accessToken,
          organisationId: owner.organisationId,
          feature: "collaboration",
        });
      const made = await call();
      assert.equal(made.ok, true, made.error);
      assert.equal(made.value.localAddress, own.relay);
      await own.stopDatabase();
      assert.deepEqual(await call(), {
        ok: false,
        error: VERIFICATION_UNAVAILABLE,
        errorType: "string",
      });
    } finally {
      await own.stop();
    }
  });
});
