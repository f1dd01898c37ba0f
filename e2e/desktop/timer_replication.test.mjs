// The main timer across the desktop program's windows: a second webview window, opened through
// the framework's window command, takes the timer from the main window's store, and from a
// state that arrives over the broadcast channel alone or through a storage event alone. Both
// windows run the real interface; what the second window's store holds is read from its
// sidebar's return banner.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import { useRunningProgram, waitFor } from "./harness.mjs";

const CHANNEL = "koravent-live";
const KEY = "koravent.timer.v1";
const SECOND_LABEL = "koravent-output-replication";

// A live timer snapshot as a store publishes it; one run, raised revisions.
function snapshot(fields) {
  return {
    sessionId: "dv-e2e-replic",
    revision: 1,
    updatedAt: Date.now(),
    originalDuration: 1200,
    storedRemaining: 1200,
    endsAt: null,
    startedAt: Date.now(),
    pausedAt: null,
    live: true,
    message: "",
    displayMode: "timer",
    warningMode: "automatic",
    customAmberAt: null,
    customBlinkAt: null,
    ...fields,
  };
}

const SHELL_READY = `return document.querySelector('nav[aria-label="Main"]') !== null;`;
const BANNER_CLOCK = `return document.querySelector('[data-testid="return-banner-clock"]')?.textContent ?? null;`;

describe("the timer in a second webview window", () => {
  const program = useRunningProgram();
  let mainHandle;
  let secondHandle;

  const use = (handle) => program.app.request("POST", "/window", { handle });
  const shellReady = () =>
    waitFor(() => program.app.execute(SHELL_READY), { what: "the shell of the page" });
  const bannerClock = () => program.app.execute(BANNER_CLOCK);
  const storedTimer = () =>
    program.app.execute(`return localStorage.getItem(arguments[0]);`, [KEY]);
  const waitForClock = (text) =>
    waitFor(async () => (await bannerClock()) === text, {
      timeoutMs: 5000,
      what: `the banner clock ${text}`,
    });

  before(async () => {
    mainHandle = await program.app.request("GET", "/window");
    await shellReady();
  });

  test("gets the main window's running timer in answer to its request", async () => {
    // The main window's store takes a running timer from storage as it loads...
    const endsAt = Date.now() + 600_000;
    await program.app.execute(
      `localStorage.setItem(arguments[0], arguments[1]); location.reload();`,
      [KEY, JSON.stringify(snapshot({ revision: 4, storedRemaining: 600, endsAt }))],
    );
    await shellReady();
    await waitFor(async () => (await bannerClock()) !== null, { what: "the main window's banner" });
    // ...and the key is emptied, so the second window can only learn the timer from the main one.
    await program.app.execute(`localStorage.removeItem(arguments[0]);`, [KEY]);

    const created = await program.app.call("webview:create_webview_window", {
      label: SECOND_LABEL,
      url: "/",
      width: 1280,
      height: 800,
    });
    assert.deepEqual(created, { label: SECOND_LABEL });
    secondHandle = await waitFor(
      async () =>
        (await program.app.request("GET", "/window/handles")).find(
          (handle) => handle !== mainHandle,
        ),
      { what: "the second window's handle" },
    );
    await use(secondHandle);
    assert.equal(await program.app.execute(`return window.__KORAVENT_HOST__.label;`), SECOND_LABEL);
    await shellReady();

    const text = await waitFor(async () => (await bannerClock()) ?? undefined, {
      timeoutMs: 5000,
      what: "the second window's banner",
    });
    const [minutes, seconds] = text.split(":").map(Number);
    const shown = minutes * 60 + seconds;
    const expected = (endsAt - Date.now()) / 1000;
    assert.ok(
      Math.abs(shown - expected) <= 3,
      `banner shows ${text}, expected about ${expected} s`,
    );
    // The answer was published by the main window's store, which also stored it again.
    assert.equal(JSON.parse(await storedTimer()).revision, 4);
  });

  test("takes a state that arrives over the broadcast channel alone", async () => {
    await use(mainHandle);
    await program.app.execute(
      `window.__e2eChannel ??= new BroadcastChannel(arguments[0]);
       window.__e2eChannel.postMessage({ __koravent: true, kind: "state", channel: arguments[0], payload: arguments[1] });`,
      [CHANNEL, snapshot({ revision: 6, storedRemaining: 125, pausedAt: Date.now() })],
    );
    await use(secondHandle);
    await waitForClock("02:05");
    // Taken, not stored: nothing but a store's own change writes the key.
    assert.equal(JSON.parse(await storedTimer()).revision, 4);
  });

  test("takes a state that another window writes to storage", async () => {
    await use(mainHandle);
    await program.app.execute(`localStorage.setItem(arguments[0], arguments[1]);`, [
      KEY,
      JSON.stringify(snapshot({ revision: 8, storedRemaining: 3725, pausedAt: Date.now() })),
    ]);
    await use(secondHandle);
    await waitForClock("1:02:05");
  });

  test("drops a state whose numbers are not finite", async () => {
    // Sent in order on one channel: had the broken copy been taken, the sound one with the same
    // revision would be dropped as not newer.
    await use(mainHandle);
    await program.app.execute(
      `for (const payload of arguments[1]) {
         window.__e2eChannel.postMessage({ __koravent: true, kind: "state", channel: arguments[0], payload });
       }`,
      [
        CHANNEL,
        [
          snapshot({ revision: 9, storedRemaining: null }),
          snapshot({ revision: 9, storedRemaining: 42 }),
        ],
      ],
    );
    await use(secondHandle);
    await waitForClock("00:42");
  });
});
