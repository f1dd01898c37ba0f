// Processing a report logo on the settings page: a 4000 × 3000 photograph of about 1.5 MB is
// handed to "Upload logo" and timed until its 320 × 240 preview shows (decode, scale, encode,
// store, draw), in Chromium against the preview build and in the desktop webview of the real
// program under Xvfb. The work runs on the page's thread, so the longest stall of that thread
// is printed too. Prints figures; never passes or fails. Needs KORAVENT_BIN for the desktop.
import { createProfile, launch, startDisplay } from "../e2e/desktop/harness.mjs";
import { makePhotoJpeg } from "../e2e/lib/photoJpeg.mjs";
import { waitFor } from "../e2e/lib/wait.mjs";
import { launchChromium, skipTour, startPreview } from "../e2e/web/harness.mjs";
import { aimNote, fixed, median, ratioNote } from "./lib/stats.mjs";

const RUNS = 5;
const PHOTO = { width: 4000, height: 3000 };
const SETTINGS_READY = `return document.querySelector('section[aria-label="Report branding"]') !== null;`;

// Runs in the page after `window.__benchPhoto` holds the photograph's base64 bytes. Each run
// removes the stored logo, hands the file to the field and waits for the preview; a zero-delay
// timer chain meanwhile records the longest gap between its turns on the page's thread.
function measureUploads(runs) {
  const bytes = Uint8Array.from(atob(window.__benchPhoto), (character) => character.charCodeAt(0));
  const file = new File([bytes], "photo.jpg", { type: "image/jpeg" });
  const section = document.querySelector('section[aria-label="Report branding"]');
  const preview = () => section.querySelector('img[alt="Organisation logo preview"]');
  const field = () =>
    [...section.querySelectorAll('input[type="file"]')].find((input) => input.closest("label"));
  const until = (check) =>
    new Promise((resolve, reject) => {
      if (check()) return resolve();
      const deadline = setTimeout(() => {
        observer.disconnect();
        reject(new Error("the logo preview did not change within 30 s"));
      }, 30_000);
      const observer = new MutationObserver(() => {
        if (!check()) return;
        clearTimeout(deadline);
        observer.disconnect();
        resolve();
      });
      observer.observe(section, { childList: true, subtree: true, attributes: true });
    });
  const removeButton = () =>
    [...section.querySelectorAll("button")].find((button) => button.textContent === "Remove");

  async function once() {
    removeButton()?.click();
    await until(() => preview() === null);
    let longest = 0;
    let last = performance.now();
    let ticking = true;
    const tick = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (ticking) setTimeout(tick, 0);
    };
    setTimeout(tick, 0);
    const began = performance.now();
    const transfer = new DataTransfer();
    transfer.items.add(file);
    const input = field();
    input.files = transfer.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
    await until(() => preview() !== null);
    const took = performance.now() - began;
    ticking = false;
    return { took, longest, stored: preview().src.length };
  }

  return (async () => {
    const results = [];
    for (let run = 0; run < runs; run += 1) results.push(await once());
    return { photoBytes: file.size, results };
  })();
}

function report(where, { photoBytes, results }) {
  const times = results.map((result) => result.took);
  const stalls = results.map((result) => result.longest);
  console.log(
    `${where.padEnd(16)} photo ${fixed(photoBytes / 1e6, 2)} MB → data URL ${results[0].stored} characters; ` +
      `median ${fixed(median(times))} ms (min ${fixed(Math.min(...times))}, max ${fixed(Math.max(...times))}), ` +
      `longest page-thread stall median ${fixed(median(stalls))} ms ${aimNote()}`,
  );
  return { time: median(times), stall: median(stalls) };
}

async function inChromium() {
  const preview = await startPreview();
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    await skipTour(context);
    const page = await context.newPage();
    await page.goto(`${preview.baseUrl}/settings`);
    await page.getByRole("region", { name: "Report branding" }).waitFor({ timeout: 30_000 });
    const photo = await page.evaluate(makePhotoJpeg, PHOTO);
    await page.evaluate((base64) => (window.__benchPhoto = base64), photo);
    return await page.evaluate(measureUploads, RUNS);
  } finally {
    await browser.close();
    await preview.stop();
  }
}

async function inDesktopWebview() {
  const display = await startDisplay();
  const profile = createProfile();
  try {
    const app = await launch(display, profile);
    await app.request("POST", "/timeouts", { script: 180_000 });
    await app.execute(`location.assign("/settings"); return true;`);
    await waitFor(() => app.execute(SETTINGS_READY), {
      timeoutMs: 30_000,
      what: "the settings page",
    });
    await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       (${makePhotoJpeg.toString()})(arguments[0]).then((base64) => { window.__benchPhoto = base64; done(true); });`,
      [PHOTO],
    );
    return await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       (${measureUploads.toString()})(arguments[0]).then(done, (error) => done({ error: String(error) }));`,
      [RUNS],
      120_000,
    );
  } finally {
    await profile.dispose();
    await display.stop();
  }
}

console.log(`Report logo from a ${PHOTO.width} × ${PHOTO.height} JPEG, ${RUNS} runs each`);
const chromium = report("Chromium", await inChromium());
if (process.env.KORAVENT_BIN) {
  const desktop = await inDesktopWebview();
  if (desktop.error) throw new Error(desktop.error);
  const ours = report("desktop webview", desktop);
  // Chromium, in the same run, is the reference.
  console.log(
    `desktop webview against Chromium: median ${ratioNote(ours.time, chromium.time, "Chromium")}, ` +
      `longest stall ${ratioNote(ours.stall, chromium.stall, "Chromium")}`,
  );
} else {
  console.log("desktop webview: KORAVENT_BIN not set, skipped");
}
