// The settings page in the running program: a photograph chosen as the report logo is resized
// and stored as a JPEG by the desktop webview itself, and a changed warning colour recolours the
// countdown of an open output window.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import { makePhotoJpeg } from "../lib/photoJpeg.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { CLICK, OPEN_FROM_SIDEBAR, STORED } from "./pageScripts.mjs";

const SETTINGS_KEY = "koravent.settings.v1";

// Makes the photograph in the page and hands it to the "Upload logo" field as a picked file.
const CHOOSE_PHOTO = `
  const done = arguments[arguments.length - 1];
  const makePhotoJpeg = ${makePhotoJpeg.toString()};
  makePhotoJpeg(arguments[0]).then(
    (base64) => {
      const bytes = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
      const file = new File([bytes], "photo.jpg", { type: "image/jpeg" });
      const field = [...document.querySelectorAll('input[type="file"]')]
        .find((input) => input.closest("label")?.textContent.trim() === "Upload logo");
      if (!field) return done({ ok: false, error: "no Upload logo field" });
      const transfer = new DataTransfer();
      transfer.items.add(file);
      field.files = transfer.files;
      field.dispatchEvent(new Event("change", { bubbles: true }));
      done({ ok: true, bytes: file.size });
    },
    (error) => done({ ok: false, error: String(error) }),
  );`;

// The stored logo's start and its decoded size; null while none is stored.
const STORED_LOGO = `
  const done = arguments[arguments.length - 1];
  const url = JSON.parse(localStorage.getItem(arguments[0]) ?? "null")?.settings?.organisationLogoDataUrl;
  if (typeof url !== "string") return done(null);
  const image = new Image();
  image.onload = () => done({ start: url.slice(0, 23), width: image.naturalWidth, height: image.naturalHeight });
  image.onerror = () => done({ start: url.slice(0, 23), width: 0, height: 0 });
  image.src = url;`;

const ERROR_LINES = `return [...document.querySelectorAll('[role="alert"]')].map((line) => line.textContent).filter(Boolean).join("\\n");`;
const DIGITS_COLOUR = `
  const digits = document.querySelector('[data-testid="stage-digits"]');
  return digits ? getComputedStyle(digits).color : null;`;

// Picks a colour in the colour field with this label, as the system picker hands it back.
const PICK_COLOUR = `
  const [label, colour] = arguments;
  const field = document.querySelector('input[type="color"][aria-label="' + label + '"]');
  if (!field) return false;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, colour);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  return true;`;

describe("the settings page in the desktop program", () => {
  const program = useRunningProgram();
  let app;
  let mainHandle;

  before(async () => {
    app = program.app;
    mainHandle = await app.request("GET", "/window");
    // A running quick timer of the default 20:00: green on the stage for minutes to come.
    await app.execute(`location.assign("/quick-timer"); return true;`);
    await waitFor(() => app.execute(CLICK, ["Start Timer", "main"]), {
      timeoutMs: 30_000,
      what: "Start Timer",
    });
    await waitFor(() => app.execute(OPEN_FROM_SIDEBAR, ["/settings"]), {
      what: "the sidebar's Settings entry",
    });
    await waitFor(
      () =>
        app.execute(
          `return document.querySelector('section[aria-label="Report branding"]') !== null;`,
        ),
      { timeoutMs: 30_000, what: "the settings page" },
    );
  });

  test("a photograph chosen as the logo is stored as a 320 × 240 JPEG data URL", async () => {
    const chosen = await app.executeAsync(CHOOSE_PHOTO, [{ width: 4000, height: 3000 }]);
    assert.equal(chosen.ok, true, chosen.error);
    const logo = await waitFor(
      // An error line instead of a logo ends the wait too, and shows in the failure.
      async () =>
        (await app.executeAsync(STORED_LOGO, [SETTINGS_KEY])) ??
        ((await app.execute(ERROR_LINES)) || false),
      { timeoutMs: 30_000, what: "the stored logo" },
    );
    assert.deepEqual(logo, { start: "data:image/jpeg;base64,", width: 320, height: 240 });
  });

  test("a new green warning colour recolours the countdown of an open output window", async () => {
    await waitFor(() => app.execute(`return window.__koraventOutputWindows !== undefined;`), {
      what: "the page's window functions",
    });
    const opened = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__koraventOutputWindows.openOutputWindow("/display", null, "stage-display")
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
    );
    assert.equal(opened.ok, true, opened.error);
    const outputHandle = await waitFor(
      async () =>
        (await app.request("GET", "/window/handles")).find((handle) => handle !== mainHandle),
      { what: "the output window's handle" },
    );
    const digitsColour = () => app.inWindow(outputHandle, () => app.execute(DIGITS_COLOUR));
    await waitFor(async () => (await digitsColour()) === "rgb(34, 197, 94)", {
      timeoutMs: 15_000,
      what: "the countdown in the default green",
    });

    assert.equal(await app.execute(PICK_COLOUR, ["Normal / Green", "#3366ff"]), true);
    await waitFor(async () => (await digitsColour()) === "rgb(51, 102, 255)", {
      timeoutMs: 10_000,
      what: "the countdown in the new green",
    });
    assert.equal((await app.execute(STORED, [SETTINGS_KEY])).settings.colours.green, "#3366ff");
  });
});
