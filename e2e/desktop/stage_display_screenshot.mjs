// Saves docs/stage-display.png: the stage display drawn by the real program under Xvfb at
// 1920 × 1080, counting with the clock box, the brand label and a ticker message.
// Run: KORAVENT_BIN=<absolute path of koravent> node e2e/desktop/stage_display_screenshot.mjs
//
// The picture is the stage display's own fullscreen output window.
import fs from "node:fs";
import { fileURLToPath } from "node:url";

import { createProfile, launch, startDisplay, waitFor } from "./harness.mjs";

const SCREENSHOT = fileURLToPath(new URL("../../docs/stage-display.png", import.meta.url));

const stageDisplay = {
  id: "stage-display",
  name: "Stage Display",
  type: "physical",
  monitorId: null,
  enabled: true,
  source: { kind: "main" },
  preset: "custom",
  overrides: {},
  settings: {
    showCurrentTime: true,
    showBrandLabel: true,
    brandLabel: "Grace Community Church",
  },
};

function countingTimer() {
  const now = Date.now();
  return {
    sessionId: "dv-screenshot",
    revision: 1,
    updatedAt: now,
    originalDuration: 1800,
    storedRemaining: 1800,
    endsAt: now + 754_000,
    startedAt: now - 1_046_000,
    pausedAt: null,
    live: true,
    message: "Worship team to the stage",
    displayMode: "timer",
    warningMode: "automatic",
    customAmberAt: null,
    customBlinkAt: null,
  };
}

const display = await startDisplay();
const profile = createProfile();
let app;
try {
  app = await launch(display, profile);
  await waitFor(
    () => app.execute(`return document.querySelector('nav[aria-label="Main"]') !== null;`),
    { timeoutMs: 20_000, what: "the shell" },
  );
  const timer = countingTimer();
  const mainHandle = await app.request("GET", "/window");
  // The main window holds the outputs and the running countdown, then opens the stage display
  // as a real output window, the way the consoles do.
  await app.execute(
    `localStorage.setItem("koravent.outputs.v1", arguments[0]);
     localStorage.setItem("koravent.outputs.live.v1", JSON.stringify({
       revision: 100, updatedAt: Date.now(), outputs: JSON.parse(arguments[0]) }));
     localStorage.setItem("koravent.timer.v1", arguments[1]);
     location.reload();`,
    [JSON.stringify([stageDisplay]), JSON.stringify(timer)],
  );
  await waitFor(() => app.execute(`return window.__koraventOutputWindows !== undefined;`), {
    timeoutMs: 20_000,
    what: "the output window functions",
  });
  await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__koraventOutputWindows.openOutputWindow("/display", null, "stage-display")
       .then(() => done(true), (error) => done(String(error)));`,
    [],
    20_000,
  );
  const stageHandle = await waitFor(
    async () =>
      (await app.request("GET", "/window/handles")).find((handle) => handle !== mainHandle),
    { timeoutMs: 20_000, what: "the stage window" },
  );
  await app.request("POST", "/window", { handle: stageHandle });
  await waitFor(
    () => app.execute(`return document.querySelector('[data-testid="stage-clock"]') !== null;`),
    { timeoutMs: 20_000, what: "the stage display" },
  );
  // Let the ticker travel into view and the webview draw the newest frame.
  await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(done)), 6000);`,
    [],
    20_000,
  );
  const png = await app.request("GET", "/screenshot");
  fs.mkdirSync(new URL("../../docs/", import.meta.url), { recursive: true });
  fs.writeFileSync(SCREENSHOT, Buffer.from(png, "base64"));
  console.log(`saved ${SCREENSHOT}`);
} finally {
  await app?.close();
  await profile.dispose();
  await display.stop();
}
