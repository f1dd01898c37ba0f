// Serves the built web interface with `vite preview` on loopback and drives Debian's Chromium
// through playwright-core: the plain-browser mode of the interface. Never downloads a browser.
//
// The bundle under test is the real build with one addition: the timer store module also
// hands its actions to `window.__koraventTimer`. No page of the shell drives the timer yet, and
// a module singleton cannot be reached from outside a bundle any other way.
import { createHash } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";
import { after, before } from "node:test";
import { waitFor } from "../lib/wait.mjs";

export { waitFor };

export const webDir = fileURLToPath(new URL("../../web/", import.meta.url));
const requireFromWeb = createRequire(path.join(webDir, "package.json"));

export const CHROMIUM = "/usr/bin/chromium";
export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

async function importFromWeb(name) {
  return import(pathToFileURL(requireFromWeb.resolve(name)).href);
}

const TIMER_STORE_SOURCE = path.join("src", "stores", "timerStore.ts");

function exposeTimerForTests() {
  return {
    name: "koravent-e2e-expose-timer",
    transform(code, id) {
      if (!id.split("?")[0].endsWith(TIMER_STORE_SOURCE)) return null;
      return `${code}\nwindow.__koraventTimer = { actions: timerStore, snapshot: getTimerSnapshot };\n`;
    },
  };
}

// Runs `body` with these variables set in this process's environment, then puts them back.
async function withEnvironment(variables, body) {
  const saved = Object.fromEntries(Object.keys(variables).map((name) => [name, process.env[name]]));
  Object.assign(process.env, variables);
  try {
    return await body();
  } finally {
    for (const [name, value] of Object.entries(saved)) {
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
    }
  }
}

// The interface's build settings are read from the environment (KORAVENT_*). Test files whose
// settings are the same share one build when the run names a folder for them in
// KORAVENT_E2E_WEB_BUILDS: on a two-core machine each build costs several seconds per file.
const sharedBuilds = process.env.KORAVENT_E2E_WEB_BUILDS;

function settingsKey(buildSettings) {
  const settings = Object.fromEntries(
    Object.entries({ ...process.env, ...buildSettings }).filter(([name]) =>
      name.startsWith("KORAVENT_"),
    ),
  );
  const text = JSON.stringify(Object.entries(settings).sort(([a], [b]) => (a < b ? -1 : 1)));
  return createHash("sha256").update(text).digest("hex").slice(0, 16);
}

async function buildInterface(vite, buildSettings, outDir) {
  await withEnvironment(buildSettings, () =>
    vite.build({
      root: webDir,
      configFile: path.join(webDir, "vite.config.ts"),
      logLevel: "warn",
      plugins: [exposeTimerForTests()],
      build: { outDir, emptyOutDir: true },
    }),
  );
}

// The folder of a build with these settings: the shared one, built by the first file that asks
// (files running side by side may both build; one rename wins), or a temporary one of its own.
async function builtInterface(vite, buildSettings) {
  if (!sharedBuilds) {
    const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "koravent-web-e2e-"));
    await buildInterface(vite, buildSettings, outDir);
    return { outDir, temporary: true };
  }
  const outDir = path.join(sharedBuilds, settingsKey(buildSettings));
  if (fs.existsSync(path.join(outDir, "index.html"))) return { outDir, temporary: false };
  fs.mkdirSync(sharedBuilds, { recursive: true });
  const staging = fs.mkdtempSync(path.join(sharedBuilds, ".building-"));
  try {
    await buildInterface(vite, buildSettings, staging);
    fs.renameSync(staging, outDir);
  } catch (error) {
    fs.rmSync(staging, { recursive: true, force: true });
    const taken = error.code === "ENOTEMPTY" || error.code === "EEXIST";
    if (!taken || !fs.existsSync(path.join(outDir, "index.html"))) throw error;
  }
  return { outDir, temporary: false };
}

// Builds the interface (or finds it built) and serves it on 127.0.0.1. Returns the base address
// and a stop function that closes the server and removes a temporary build. `buildSettings`
// (such as KORAVENT_ACCOUNTS_URL) reach the build as CMake hands them over: in the environment,
// which the config reads as it loads.
export async function startPreview({ buildSettings = {} } = {}) {
  const vite = await importFromWeb("vite");
  const { outDir, temporary } = await builtInterface(vite, buildSettings);
  const server = await vite.preview({
    root: webDir,
    configFile: path.join(webDir, "vite.config.ts"),
    logLevel: "warn",
    build: { outDir },
    preview: { host: "127.0.0.1", port: 0, strictPort: false, open: false },
  });
  const address = server.httpServer.address();
  const baseUrl = `http://127.0.0.1:${address.port}`;
  return {
    baseUrl,
    async stop() {
      await server.close();
      if (temporary) fs.rmSync(outDir, { recursive: true, force: true });
    },
  };
}

export async function launchChromium() {
  const playwright = await importFromWeb("playwright-core");
  const chromium = playwright.chromium ?? playwright.default.chromium;
  return chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS, timeout: 30_000 });
}

// The guided tour opens over every page until it was done once; only tests about the tour
// want it.
const TOUR_DONE = { "koravent.tour.v1": "complete" };

// For a context made without `usePreviewBrowser`: its pages start with the tour done.
export function skipTour(context) {
  return context.addInitScript((stored) => {
    for (const [name, value] of Object.entries(stored)) localStorage.setItem(name, value);
  }, TOUR_DONE);
}

// One preview server and one Chromium for all the tests of the file that calls this, started
// before them and stopped after. Each `withContext` body gets a fresh context, closed after:
// its pages share an origin's storage, as the windows of one profile do. `localStorage` (key to
// text) is already stored when its first page loads, with the tour done unless `tour` is set. `buildSettings` is awaited in the hook that
// builds the interface, so it may start what the build's settings name.
export function usePreviewBrowser(viewport, { buildSettings = () => ({}) } = {}) {
  const web = {
    preview: undefined,
    browser: undefined,
    get baseUrl() {
      return web.preview.baseUrl;
    },
    // A fresh context with that storage; other options go to Chromium's `newContext`.
    newContext({ localStorage = {}, tour = false, ...options } = {}) {
      const stored = Object.entries({ ...(tour ? {} : TOUR_DONE), ...localStorage }).map(
        ([name, value]) => ({ name, value }),
      );
      return web.browser.newContext({
        viewport,
        ...options,
        storageState: { cookies: [], origins: [{ origin: web.baseUrl, localStorage: stored }] },
      });
    },
    async withContext(body, { localStorage = {}, tour = false } = {}) {
      const context = await web.newContext({ localStorage, tour });
      try {
        await body(context);
      } finally {
        await context.close();
      }
    },
  };
  before(async () => {
    web.preview = await startPreview({ buildSettings: await buildSettings() });
    web.browser = await launchChromium();
  });
  after(async () => {
    await web.browser?.close();
    await web.preview?.stop();
  });
  return web;
}

// Opens a page of the interface and waits until its shell is on screen. The wait is generous:
// a first load on a busy two-core machine can take well over ten seconds.
export async function openShellPage(context, baseUrl, pathname = "/") {
  const page = await context.newPage();
  await page.goto(baseUrl + pathname);
  await page.getByRole("navigation", { name: "Main" }).waitFor({ timeout: 30_000 });
  return page;
}

export function timerAction(page, action, ...args) {
  return page.evaluate(
    ([name, values]) => window.__koraventTimer.actions[name](...values),
    [action, args],
  );
}

export function timerSnapshot(page) {
  return page.evaluate(() => window.__koraventTimer.snapshot());
}

// The countdown as the sidebar's return banner shows it, or null without a banner.
export async function bannerClock(page) {
  const clock = page.getByTestId("return-banner-clock");
  return (await clock.count()) === 0 ? null : clock.textContent();
}

// "mm:ss" or "h:mm:ss" in seconds.
export function clockSeconds(text) {
  const negative = text.startsWith("-");
  const parts = text.replace("-", "").split(":").map(Number);
  const seconds = parts.reduce((total, part) => total * 60 + part, 0);
  return negative ? -seconds : seconds;
}
