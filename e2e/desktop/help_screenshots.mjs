// Saves the help page's four pictures, web/public/help/*.png, from the real program under Xvfb
// with its own sample data: the quick timer set-up, the New Programme menu, an output's
// appearance settings and the settings page's software updates.
// Run: KORAVENT_BIN=<absolute path of koravent> node e2e/desktop/help_screenshots.mjs
// The web interface is embedded in the binary: build it after the pages change, then run this.
import fs from "node:fs";
import { fileURLToPath } from "node:url";

import { createProfile, launch, reloadShell, startDisplay, waitFor } from "./harness.mjs";
import { CLICK, OPEN_FROM_SIDEBAR } from "./pageScripts.mjs";

const HELP_DIR = new URL("../../web/public/help/", import.meta.url);

function sampleTemplate(id, name, items) {
  const at = Date.UTC(2026, 0, 4, 9);
  return {
    id,
    name,
    description: "",
    createdAt: at,
    updatedAt: at,
    items: items.map(([title, minutes], order) => ({
      id: `${id}-${order}`,
      templateId: id,
      order,
      title,
      durationSeconds: minutes * 60,
      notes: "",
      pacePolicy: "flexible",
    })),
  };
}

const TEMPLATES = [
  sampleTemplate("sample-sunday", "Morning Worship", [
    ["Welcome", 5],
    ["Worship", 20],
    ["Sermon", 35],
    ["Closing", 5],
  ]),
  sampleTemplate("sample-youth", "Youth Night", [
    ["Games", 15],
    ["Talk", 20],
  ]),
];

// Waits for the page's latest drawing, then saves the window as web/public/help/<name>.
async function savePicture(app, name) {
  await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 500)));`,
  );
  const png = await app.request("GET", "/screenshot");
  const file = fileURLToPath(new URL(name, HELP_DIR));
  fs.writeFileSync(file, Buffer.from(png, "base64"));
  console.log(`saved ${file}`);
}

const present = (app, script, what, args = []) =>
  waitFor(() => app.execute(script, args), { timeoutMs: 20_000, what });
const hasText = (text) => `return document.body.innerText.includes(${JSON.stringify(text)});`;
const click = (app, text, scope = "body") =>
  present(app, CLICK, `the button "${text}"`, [text, scope]);
const pressEscape = (app) =>
  app.execute(
    `window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })); return true;`,
  );

const display = await startDisplay();
const profile = createProfile();
let app;
try {
  fs.mkdirSync(HELP_DIR, { recursive: true });
  app = await launch(display, profile);
  await app.execute(`localStorage.setItem("koravent.templates.v1", arguments[0]); return true;`, [
    JSON.stringify(TEMPLATES),
  ]);
  await reloadShell(app);

  await app.execute(OPEN_FROM_SIDEBAR, ["/quick-timer"]);
  await present(app, hasText("Start Timer"), "the quick timer set-up");
  await savePicture(app, "quick-timer.png");

  await app.execute(OPEN_FROM_SIDEBAR, ["/programmes"]);
  await click(app, "New Programme", "main");
  await present(app, hasText("Upload Document"), "the New Programme menu");
  await present(app, hasText("Morning Worship"), "the sample templates");
  await savePicture(app, "new-programme.png");
  await pressEscape(app);

  await app.execute(OPEN_FROM_SIDEBAR, ["/outputs"]);
  await click(app, "Appearance & branding", "main");
  await present(
    app,
    `return document.querySelector('[role="dialog"]') !== null;`,
    "the output's settings",
  );
  await savePicture(app, "output-settings.png");
  await pressEscape(app);

  await app.execute(OPEN_FROM_SIDEBAR, ["/settings"]);
  await present(
    app,
    `const section = document.querySelector('section[aria-label="Software updates"]');
     if (!section) return false;
     section.scrollIntoView({ block: "center" });
     return true;`,
    "the software updates section",
  );
  await savePicture(app, "software-updates.png");
} finally {
  await app?.close();
  await profile.dispose();
  await display.stop();
}
