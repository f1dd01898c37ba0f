// A room of the real program on 127.0.0.1 for the join page, phones in a phone-sized Chromium,
// and the operator's side as a media connection opened from a page of the same browser.
//
// The program is the built koravent: KORAVENT_BIN when set, else build/koravent of this
// repository. It runs under the desktop harness (Xvfb, WebKitWebDriver).
import crypto from "node:crypto";
import path from "node:path";
import { fileURLToPath } from "node:url";

// Every link of the room names loopback, and the browser only ever connects there.
process.env.KORAVENT_LAN_PROBE_TARGET = "127.0.0.1";
const repository = fileURLToPath(new URL("../../", import.meta.url));
process.env.KORAVENT_BIN ??= path.join(repository, "build", "koravent");

const { createProfile, launch, startDisplay } =
  await import("../desktop/harness.mjs");
const { launchChromium, waitFor } = await import("./harness.mjs");
const { PHONE } = await import("./join_page_screens.mjs");
const { SHELL_READY } = await import("../desktop/pageScripts.mjs");
const { signInThroughDialog } = await import("../desktop/accountDialog.mjs");

export { waitFor };
export { PHONE } from "./join_page_screens.mjs";

// Keeps every socket the page opens reachable as window.__joinSockets, so a test can see
// whether the page closed its connection.
function recordSockets() {
  const Native = window.WebSocket;
  window.__joinSockets = [];
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      window.__joinSockets.push(this);
    }
  };
}

// Phones loading the page over plain http from a LAN address have no crypto.randomUUID.
function removeRandomUuid() {
  Object.defineProperty(Crypto.prototype, "randomUUID", {
    value: undefined,
    configurable: true,
  });
}

export const text = (page, selector) => page.locator(selector).textContent();

// Enters the room code on the join page and waits for the room to show.
export async function join(page, pin) {
  await page.fill("#pin", pin);
  await page.click("#join-button");
  await page
    .locator("#room-card")
    .waitFor({ state: "visible", timeout: 10_000 });
}

export async function waitForText(page, selector, expected) {
  await waitFor(async () => (await text(page, selector)) === expected, {
    what: `"${expected}" in ${selector} (now "${await text(page, selector)}")`,
  });
}

export function roleLinks(room) {
  const token = (url) => url.slice(url.lastIndexOf("/") + 1);
  return {
    media: token(room.mediaUrl),
    pastor: token(room.pastorUrl),
    protocol: token(room.protocolUrl),
    observer: token(room.observerUrl),
  };
}

export function envelope(room, deviceId, payload) {
  return {
    dravemil: "collaboration",
    protocolVersion: 1,
    messageId: crypto.randomUUID(),
    sessionId: room.sessionId,
    senderDeviceId: deviceId,
    sentAtMs: Date.now(),
    payload,
  };
}

// Starts the program, its room and the browser. Returns the room, its tokens, and functions
// that open phones and the media connection; stop() ends everything it started. With an
// `account` ({email, password}) the window signs in first: signing in ends the window's room
// connections, and only a signed-in main window takes part in its room.
export async function startRoom({ account } = {}) {
  const display = await startDisplay();
  const profile = createProfile();
  let app;
  let browser;
  try {
    app = await launch(display, profile);
    if (account) await signInThroughDialog(app, account);
    // The main window looks for its room once, as its page starts: a room started after that
    // leaves the test's own media connection the only operator in it.
    await waitFor(() => app.execute(SHELL_READY), {
      timeoutMs: 20_000,
      what: "the shell",
    });
    const room = await app.call("start_collaboration_room");
    browser = await launchChromium();
    const tokens = roleLinks(room);
    return {
      app,
      room,
      tokens,
      // A phone on the role's link: a fresh browser context (its own session storage). `device`
      // gives another screen (a television's viewport, say); `beforeLoad` gets the page first.
      async openPhone(
        role,
        { withoutRandomUuid = false, device = PHONE, beforeLoad } = {},
      ) {
        const context = await browser.newContext(device);
        await context.addInitScript(recordSockets);
        if (withoutRandomUuid) await context.addInitScript(removeRandomUuid);
        const page = await context.newPage();
        const dialogs = [];
        page.on("dialog", (dialog) => {
          dialogs.push(dialog.message());
          dialog.dismiss().catch(() => {});
        });
        if (beforeLoad) await beforeLoad(page);
        await page.goto(`${room.localAddress}/join/${tokens[role]}`);
        return { page, context, dialogs };
      },
      // The operator's media connection, with every text it receives.
      async openMedia() {
        const context = await browser.newContext();
        const page = await context.newPage();
        await page.goto(`${room.localAddress}/health`);
        const address = `ws://127.0.0.1:${room.port}/ws/${tokens.media}?pin=${room.pin}`;
        await page.evaluate(
          (url) =>
            new Promise((resolve, reject) => {
              const socket = new WebSocket(url);
              window.__media = { socket, texts: [] };
              socket.onmessage = (event) =>
                window.__media.texts.push(event.data);
              socket.onopen = () => resolve();
              socket.onclose = () =>
                reject(new Error("the media connection was refused"));
              setTimeout(
                () =>
                  reject(
                    new Error("the media connection did not open in 10 s"),
                  ),
                10_000,
              );
            }),
          address,
        );
        const deviceId = crypto.randomUUID();
        return {
          deviceId,
          async frames() {
            const texts = await page.evaluate(() => window.__media.texts);
            return texts.map((text) => JSON.parse(text));
          },
          async send(payload) {
            const text = JSON.stringify(envelope(room, deviceId, payload));
            await page.evaluate(
              (frame) => window.__media.socket.send(frame),
              text,
            );
            return text;
          },
        };
      },
      async stop() {
        await browser?.close();
        await app?.call("stop_collaboration_room").catch(() => {});
        await profile.dispose();
        await display.stop();
      },
    };
  } catch (error) {
    await browser?.close();
    await profile.dispose();
    await display.stop();
    throw error;
  }
}
