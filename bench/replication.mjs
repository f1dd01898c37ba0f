// Replication latency of the main timer between two windows: from a timer change in one window
// until the other window's store has taken the new snapshot and its sidebar banner holds the new
// clock text ("taken": the store's listeners run before the page re-renders), and until the
// message reaches a listener of that window registered after the store's ("message"),
// in Chromium (two pages of one origin, plain-browser mode) and in the desktop program (the main
// window and a second webview window). Prints median and 99th percentile; never passes or fails.
//
// Chromium drives the real timer action (`adjust`) through the test build's exposed actions.
// The desktop program embeds the production build, whose stores cannot be reached from outside,
// so the main window sends exactly what the action publishes (the state on the broadcast
// channel, then the storage write) and the second window's real store takes it.
// Timestamps are epoch milliseconds from performance.timeOrigin + performance.now() in each
// window (WebKit gives whole milliseconds).
import { launchChromium, openShellPage, startPreview } from "../e2e/web/harness.mjs";
import { createProfile, launch, startDisplay, waitFor } from "../e2e/desktop/harness.mjs";
import { aimNote, fixed, median, percentile, ratioNote } from "./lib/stats.mjs";

const CHANGES = 200;
const WARM_UP = 20;
const ACK_TIMEOUT_MS = 1000;
const KEY = "koravent.timer.v1";

// Installed in the receiving window: records when each revision first reaches a listener
// registered after the store's, and when each new banner text appears; acknowledges every
// shown text to the sending window.
function installReceiver(key) {
  const now = () => performance.timeOrigin + performance.now();
  const probe = (window.__replication = { arrivals: {}, shown: {}, lastText: null });
  function arrived(payload) {
    if (!payload || typeof payload.revision !== "number" || payload.revision in probe.arrivals)
      return;
    probe.arrivals[payload.revision] = now();
  }
  const live = new BroadcastChannel("koravent-live");
  live.onmessage = (event) =>
    event.data && event.data.kind === "state" && arrived(event.data.payload);
  addEventListener("storage", (event) => {
    if (event.key === key && event.newValue) arrived(JSON.parse(event.newValue));
  });
  const ack = new BroadcastChannel("koravent-replication-ack");
  new MutationObserver(() => {
    const text = document.querySelector('[data-testid="return-banner-clock"]')?.textContent ?? null;
    if (text === null || text === probe.lastText) return;
    probe.lastText = text;
    probe.shown[text] = now();
    ack.postMessage(text);
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  return true;
}

// Runs in the sending window: makes one change after another, each once the previous one was
// shown (or after a timeout), and gives the sending time, revision and expected text of each.
// mode "action": the real timer action; mode "publish": the action's messages sent by hand.
async function sendChanges({ mode, changes, ackTimeoutMs, key, template }) {
  const now = () => performance.timeOrigin + performance.now();
  const two = (n) => String(n).padStart(2, "0");
  const clock = (s) => {
    const n = Math.floor(Math.abs(s));
    const h = Math.floor(n / 3600);
    const t =
      (h > 0 ? `${h}:${two(Math.floor((n % 3600) / 60))}` : two(Math.floor(n / 60))) +
      ":" +
      two(n % 60);
    return s < 0 ? "-" + t : t;
  };
  const ack = new BroadcastChannel("koravent-replication-ack");
  const live = new BroadcastChannel("koravent-live");
  let waiting = null;
  ack.onmessage = (event) => waiting && event.data === waiting.text && waiting.resolve(true);
  const shownLater = (text) =>
    new Promise((resolve) => {
      waiting = { text, resolve };
      setTimeout(() => resolve(false), ackTimeoutMs);
    });
  const sent = [];
  let state = template;
  for (let i = 0; i < changes; i += 1) {
    if (mode === "action") {
      const timer = window.__koraventTimer;
      const text = clock(timer.snapshot().storedRemaining - 1);
      const shown = shownLater(text);
      const t0 = now();
      timer.actions.adjust(-1);
      sent.push({ t0, revision: timer.snapshot().revision, text, shown: await shown });
    } else {
      state = {
        ...state,
        revision: state.revision + 1,
        updatedAt: Date.now(),
        storedRemaining: state.storedRemaining - 1,
      };
      const text = clock(state.storedRemaining);
      const shown = shownLater(text);
      const t0 = now();
      live.postMessage({
        __koravent: true,
        kind: "state",
        channel: "koravent-live",
        payload: state,
      });
      localStorage.setItem(key, JSON.stringify(state));
      sent.push({ t0, revision: state.revision, text, shown: await shown });
    }
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  ack.close();
  live.close();
  return sent;
}

// WebDriver runs script text: call one of the functions above with the given arguments.
const asyncCall = (fn) =>
  `const done = arguments[arguments.length - 1];
   Promise.resolve((${fn.toString()})(...Array.from(arguments).slice(0, -1))).then(done);`;

function summarise(label, sent, received) {
  const measured = sent.slice(WARM_UP);
  const message = measured.map((s) => received.arrivals[s.revision] - s.t0).filter(Number.isFinite);
  const shown = measured.map((s) => received.shown[s.text] - s.t0).filter(Number.isFinite);
  const missed = measured.filter((s) => !s.shown).length;
  const line = (name, values) =>
    `  ${name.padEnd(8)} median ${fixed(median(values), 2).padStart(6)} ms   p99 ${fixed(percentile(values, 0.99), 2).padStart(6)} ms   (n=${values.length})`;
  console.log(
    `${label}: ${measured.length} changes after ${WARM_UP} warm-up ${aimNote("under one animation frame, 16 ms")}`,
  );
  console.log(line("taken", shown));
  console.log(line("message", message));
  if (missed > 0) console.log(`  ${missed} changes were not shown within ${ACK_TIMEOUT_MS} ms`);
  return { taken: shown, message };
}

function pausedTimer(storedRemaining) {
  const now = Date.now();
  return {
    sessionId: "dv-bench-replic",
    revision: 1,
    updatedAt: now,
    originalDuration: 3600,
    storedRemaining,
    endsAt: null,
    startedAt: now,
    pausedAt: now,
    live: true,
    message: "",
    displayMode: "timer",
    warningMode: "automatic",
    customAmberAt: null,
    customBlinkAt: null,
  };
}

async function chromium() {
  const preview = await startPreview();
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const operator = await openShellPage(context, preview.baseUrl);
    const other = await openShellPage(context, preview.baseUrl);
    await operator.evaluate(() => {
      window.__koraventTimer.actions.start(3600);
      window.__koraventTimer.actions.pause();
    });
    await other.getByTestId("return-banner-clock").waitFor({ timeout: 10_000 });
    await other.evaluate(installReceiver, KEY);
    const sent = await operator.evaluate(sendChanges, {
      mode: "action",
      changes: CHANGES,
      ackTimeoutMs: ACK_TIMEOUT_MS,
      key: KEY,
      template: null,
    });
    const received = await other.evaluate(() => window.__replication);
    return summarise("Chromium (timer action, two pages)", sent, received);
  } finally {
    await browser.close();
    await preview.stop();
  }
}

async function desktop() {
  const display = await startDisplay();
  const profile = createProfile();
  try {
    const app = await launch(display, profile);
    const main = await app.request("GET", "/window");
    const start = pausedTimer(3600);
    await app.execute(`localStorage.setItem(arguments[0], arguments[1]); location.reload();`, [
      KEY,
      JSON.stringify(start),
    ]);
    await waitFor(
      () =>
        app.execute(
          `return document.querySelector('[data-testid="return-banner-clock"]') !== null;`,
        ),
      {
        what: "the main window's banner",
      },
    );
    await app.call("webview:create_webview_window", {
      label: "koravent-output-bench",
      url: "/",
      width: 1280,
      height: 800,
    });
    const second = await waitFor(
      async () => (await app.request("GET", "/window/handles")).find((handle) => handle !== main),
      { what: "the second window" },
    );
    await app.request("POST", "/window", { handle: second });
    await waitFor(
      () =>
        app.execute(
          `return document.querySelector('[data-testid="return-banner-clock"]') !== null;`,
        ),
      {
        what: "the second window's banner",
      },
    );
    await app.executeAsync(asyncCall(installReceiver), [KEY]);
    await app.request("POST", "/window", { handle: main });
    const sent = await app.executeAsync(
      asyncCall(sendChanges),
      [
        {
          mode: "publish",
          changes: CHANGES,
          ackTimeoutMs: ACK_TIMEOUT_MS,
          key: KEY,
          template: start,
        },
      ],
      120_000,
    );
    await app.request("POST", "/window", { handle: second });
    const received = await app.execute(`return window.__replication;`);
    return summarise(
      "Desktop program (the action's messages, main window to a second window)",
      sent,
      received,
    );
  } finally {
    await profile.dispose();
    await display.stop();
  }
}

const reference = await chromium();
console.log();
if (process.env.KORAVENT_BIN) {
  const ours = await desktop();
  console.log();
  // Chromium is the reference: the same action and measure in the same run.
  const against = (name) =>
    `  ${name.padEnd(8)} median ${ratioNote(median(ours[name]), median(reference[name]), "Chromium")}   ` +
    `p99 ${ratioNote(percentile(ours[name], 0.99), percentile(reference[name], 0.99), "Chromium")}`;
  console.log("Desktop program against Chromium in this run:");
  console.log(against("taken"));
  console.log(against("message"));
} else console.log("Desktop program: skipped (set KORAVENT_BIN to the built koravent)");
