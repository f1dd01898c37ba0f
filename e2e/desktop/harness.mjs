// Drives the real koravent binary through WebKitWebDriver under Xvfb.
//
// One display (Xvfb plus a private, activation-free D-Bus) serves a whole test file; every
// launch of the program gets its own WebKitWebDriver, started with the profile's environment,
// which the program inherits. Every wait has a deadline. Every process is started here as the
// leader of its own process group (the driver's group also holds the program and WebKit's
// helpers), and every group is ended again.
import { spawn } from "node:child_process";
import { once } from "node:events";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { waitFor } from "../lib/wait.mjs";

export { waitFor };

export const APP_ID = "com.dravemil.desktop";

// The process groups started here that may still hold processes, and the temporary folders.
// If this process is interrupted or exits without its after hooks, they are cleaned up on the
// way out instead of outliving the run.
const groups = new Set();
const folders = new Set();
function cleanUpLeftovers() {
  for (const group of groups) signalGroup(group, "SIGKILL");
  groups.clear();
  for (const folder of folders) {
    try {
      fs.rmSync(folder, { recursive: true, force: true, maxRetries: 5 });
    } catch {
      // best effort on the way out
    }
  }
  folders.clear();
}
process.on("exit", cleanUpLeftovers);
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  process.once(signal, () => {
    cleanUpLeftovers();
    process.exit(128 + os.constants.signals[signal]);
  });
}
function temporaryFolder(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  folders.add(folder);
  return folder;
}
function removeFolder(folder) {
  fs.rmSync(folder, { recursive: true, force: true, maxRetries: 5 });
  folders.delete(folder);
}
// Starts a process as the leader of a new process group, so that it and everything it starts
// can be ended together.
function spawnGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true });
  if (child.pid !== undefined) groups.add(child.pid);
  return child;
}

function signalGroup(group, signal) {
  try {
    process.kill(-group, signal);
  } catch {
    // the group is empty
  }
}

export function koraventBinary() {
  const bin = process.env.KORAVENT_BIN;
  if (!bin || !path.isAbsolute(bin))
    throw new Error(
      "KORAVENT_BIN must be the absolute path of the built koravent",
    );
  if (!fs.existsSync(bin))
    throw new Error(`KORAVENT_BIN does not exist: ${bin}`);
  return bin;
}


// A zombie (an exited child nobody reaped yet) still answers kill(pid, 0): read the state instead.
export function isAlive(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const state = stat.slice(
      stat.lastIndexOf(")") + 2,
      stat.lastIndexOf(")") + 3,
    );
    return state !== "Z" && state !== "X";
  } catch {
    return false;
  }
}

function signalPid(pid, signal) {
  try {
    process.kill(pid, signal);
  } catch {
    // already gone
  }
}

export function childPids(parentPid) {
  const children = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(fields[1]) === parentPid) children.push(Number(entry));
    } catch {
      // the process ended while we looked
    }
  }
  return children;
}

// Ends a group leader started here (TERM, then KILL after the grace time), then whatever is
// left in its group.
async function stopChild(child, graceMs = 3000) {
  if (child.exitCode === null && child.signalCode === null) {
    const exited = once(child, "exit");
    child.kill("SIGTERM");
    const timer = setTimeout(() => child.kill("SIGKILL"), graceMs);
    await exited;
    clearTimeout(timer);
  }
  signalGroup(child.pid, "SIGKILL");
  groups.delete(child.pid);
}

async function freeLoopbackPort() {
  const server = net.createServer();
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  server.close();
  await once(server, "close");
  return port;
}

// Reads one line from a stream, with a deadline.
async function firstLine(stream, timeoutMs, what) {
  let text = "";
  stream.setEncoding("utf8");
  return new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`timed out waiting for ${what}`)),
      timeoutMs,
    );
    stream.on("data", (chunk) => {
      text += chunk;
      const end = text.indexOf("\n");
      if (end >= 0) {
        clearTimeout(timer);
        resolve(text.slice(0, end).trim());
      }
    });
    stream.on("end", () => {
      clearTimeout(timer);
      reject(new Error(`${what}: stream ended before a line arrived`));
    });
  });
}

// GLib autolaunches a session bus when none is given, and that bus activates the accessibility
// bus; both outlive the test. A private bus without service folders activates nothing.
function busConfig(socketPath) {
  return `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${socketPath}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;
}

// Xvfb on a display number it picks itself (-displayfd), 1920x1080x24, and a private bus.
export async function startDisplay() {
  const root = temporaryFolder("koravent-display-");
  const xvfb = spawnGroup(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
    {
      stdio: [
        "ignore",
        "ignore",
        fs.openSync(path.join(root, "xvfb.log"), "w"),
        "pipe",
      ],
    },
  );
  let bus;
  try {
    const display = `:${await firstLine(xvfb.stdio[3], 15_000, "the Xvfb display number")}`;
    const configPath = path.join(root, "bus.conf");
    fs.writeFileSync(configPath, busConfig(path.join(root, "bus")));
    bus = spawnGroup(
      "dbus-daemon",
      [`--config-file=${configPath}`, "--nofork", "--print-address=1"],
      {
        stdio: ["ignore", "pipe", fs.openSync(path.join(root, "bus.log"), "w")],
        env: { ...process.env, HOME: root },
      },
    );
    const busAddress = await firstLine(bus.stdout, 10_000, "the D-Bus address");
    return {
      display,
      // For benchmarks that count the X server's share of drawing.
      serverPid: xvfb.pid,
      env: {
        DISPLAY: display,
        DBUS_SESSION_BUS_ADDRESS: busAddress,
        NO_AT_BRIDGE: "1",
      },
      async stop() {
        if (bus) await stopChild(bus);
        await stopChild(xvfb);
        removeFolder(root);
      },
    };
  } catch (error) {
    if (bus) await stopChild(bus);
    await stopChild(xvfb);
    removeFolder(root);
    throw error;
  }
}

// Temporary HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_DOWNLOAD_DIR: never the real home.
export function createProfile() {
  const root = temporaryFolder("koravent-e2e-");
  const folders = {
    HOME: path.join(root, "home"),
    XDG_DATA_HOME: path.join(root, "data"),
    XDG_CONFIG_HOME: path.join(root, "config"),
    XDG_DOWNLOAD_DIR: path.join(root, "downloads"),
    XDG_CACHE_HOME: path.join(root, "cache"),
    XDG_RUNTIME_DIR: path.join(root, "runtime"),
  };
  for (const folder of Object.values(folders))
    fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  const dataDir = path.join(folders.XDG_DATA_HOME, APP_ID);
  let launches = 0;
  const apps = new Set();
  return {
    apps,
    root,
    dataDir,
    env: folders,
    dataFile: (name) => path.join(dataDir, name),
    exists: (name) => fs.existsSync(path.join(dataDir, name)),
    read: (name) => fs.readFileSync(path.join(dataDir, name), "utf8"),
    nextLaunchDir() {
      launches += 1;
      const dir = path.join(root, `launch-${launches}`);
      fs.mkdirSync(dir);
      return dir;
    },
    // Ends every program launched on this profile, then deletes its folders.
    async dispose() {
      for (const app of apps) await app.close();
      apps.clear();
      removeFolder(root);
    },
  };
}

function programEnv(display, profile) {
  const env = {
    ...process.env,
    ...display.env,
    ...profile.env,
    KORAVENT_AUTOMATION: "1",
  };
  // Tests talk to loopback only; an inherited proxy must not route anything elsewhere.
  for (const key of [
    "http_proxy",
    "https_proxy",
    "HTTP_PROXY",
    "HTTPS_PROXY",
    "all_proxy",
    "ALL_PROXY",
  ]) {
    delete env[key];
  }
  env.no_proxy = env.NO_PROXY = "127.0.0.1,localhost,::1";
  return env;
}

function shellQuote(text) {
  return `'${text.replaceAll("'", `'\\''`)}'`;
}

// WebKitWebDriver starts this instead of the program: the program runs as its child, so its
// pid and exit status land in files, and TERM/INT/HUP reach it.
function writeWrapper(dir, binary) {
  const q = (name) => shellQuote(path.join(dir, name));
  const script = `#!/bin/bash
${shellQuote(binary)} "$@" >>${q("program.log")} 2>&1 &
child=$!
printf '%s' "$child" >${q("pid.tmp")} && mv ${q("pid.tmp")} ${q("pid")}
trap 'kill -TERM "$child" 2>/dev/null' TERM
trap 'kill -INT "$child" 2>/dev/null' INT
trap 'kill -HUP "$child" 2>/dev/null' HUP
# A trapped signal interrupts wait; keep waiting while the child has not been reaped.
while :; do
  wait "$child"
  status=$?
  kill -0 "$child" 2>/dev/null || break
done
printf '%s' "$status" >${q("status.tmp")} && mv ${q("status.tmp")} ${q("status")}
`;
  const wrapper = path.join(dir, "koravent-wrapper");
  fs.writeFileSync(wrapper, script, { mode: 0o755 });
  return wrapper;
}

class WebDriverError extends Error {
  constructor(method, route, status, value) {
    super(
      `${method} ${route}: HTTP ${status} ${value?.error ?? ""} ${value?.message ?? ""}`.trim(),
    );
    this.status = status;
    this.error = value?.error;
  }
}

async function driverRequest(base, method, route, body, timeoutMs = 30_000) {
  const response = await fetch(`${base}${route}`, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new Error(
      `${method} ${route}: HTTP ${response.status}, not JSON: ${text.slice(0, 200)}`,
    );
  }
  if (!response.ok)
    throw new WebDriverError(method, route, response.status, parsed.value);
  return parsed.value;
}

async function startDriver(env, dir) {
  const log = fs.openSync(path.join(dir, "webdriver.log"), "a");
  for (let attempt = 1; ; attempt += 1) {
    const port = await freeLoopbackPort();
    const driver = spawnGroup(
      "WebKitWebDriver",
      [`--port=${port}`, "--host=127.0.0.1"],
      { env, stdio: ["ignore", log, log] },
    );
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitFor(
        async () => {
          if (driver.exitCode !== null)
            throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
          try {
            const status = await driverRequest(
              base,
              "GET",
              "/status",
              undefined,
              1000,
            );
            return status.ready === true;
          } catch {
            return false; // not listening yet
          }
        },
        { timeoutMs: 10_000, what: "WebKitWebDriver /status" },
      );
      fs.closeSync(log);
      return { driver, base };
    } catch (error) {
      await stopChild(driver);
      // The port was taken between our probe and the driver's bind: try another one.
      if (attempt >= 3) {
        fs.closeSync(log);
        throw error;
      }
    }
  }
}

// A running program, driven through its own WebKitWebDriver session.
export class App {
  constructor({ driver, base, sessionId, dir, pid, profile, launchedAt }) {
    this.launchedAt = launchedAt;
    this.driver = driver;
    this.base = base;
    this.sessionId = sessionId;
    this.dir = dir;
    this.pid = pid;
    this.profile = profile;
  }

  request(method, route, body, timeoutMs) {
    return driverRequest(
      this.base,
      method,
      `/session/${this.sessionId}${route}`,
      body,
      timeoutMs,
    );
  }

  url() {
    return this.request("GET", "/url");
  }

  title() {
    return this.request("GET", "/title");
  }

  execute(script, args = [], timeoutMs) {
    return this.request("POST", "/execute/sync", { script, args }, timeoutMs);
  }

  executeAsync(script, args = [], timeoutMs) {
    return this.request("POST", "/execute/async", { script, args }, timeoutMs);
  }

  // Runs `body` with the driver in another window of the program, then back in the one it was in.
  async inWindow(handle, body) {
    const current = await this.request("GET", "/window");
    await this.request("POST", "/window", { handle });
    try {
      return await body();
    } finally {
      await this.request("POST", "/window", { handle: current });
    }
  }

  // Calls a page command through the bridge. Answers {ok: true, value} or
  // {ok: false, error, errorType}; errorType is typeof the rejection value.
  async invoke(command, args) {
    // The value travels as JSON text: the driver's own serialisation does not keep key order.
    const answer = await this.executeAsync(
      `const [command, args, hasArgs] = arguments;
       const done = arguments[arguments.length - 1];
       const host = window.__KORAVENT_HOST__;
       if (!host) { done({ ok: false, error: "no __KORAVENT_HOST__", errorType: "undefined" }); return; }
       const call = hasArgs ? host.invoke(command, args) : host.invoke(command);
       call.then(
         (value) => done({ ok: true, json: JSON.stringify(value === undefined ? null : value) }),
         (error) => done({ ok: false, error: typeof error === "string" ? error : String(error), errorType: typeof error }),
       );`,
      [command, args ?? null, args !== undefined],
    );
    if (!answer.ok)
      return { ok: false, error: answer.error, errorType: answer.errorType };
    return { ok: true, value: JSON.parse(answer.json) };
  }

  // Same as invoke, but throws unless the call succeeded.
  async call(command, args) {
    const answer = await this.invoke(command, args);
    if (!answer.ok) throw new Error(`${command} was refused: ${answer.error}`);
    return answer.value;
  }

  // Posts a command without waiting for its answer (for commands that end the program).
  async send(command) {
    try {
      await this.execute(
        `window.__KORAVENT_HOST__.invoke(arguments[0]).catch(() => {}); return true;`,
        [command],
        5000,
      );
    } catch {
      // The program may end before the driver hears back.
    }
  }

  isRunning() {
    return isAlive(this.pid);
  }

  signal(name) {
    signalPid(this.pid, name);
  }

  // The program's exit status as the wrapper saw it (128 + n for signal n).
  async waitForExit(timeoutMs = 15_000) {
    const statusFile = path.join(this.dir, "status");
    const text = await waitFor(
      () =>
        fs.existsSync(statusFile) ? fs.readFileSync(statusFile, "utf8") : false,
      {
        timeoutMs,
        what: `exit of koravent (pid ${this.pid})`,
      },
    );
    return Number(text);
  }

  programLog() {
    try {
      return fs.readFileSync(path.join(this.dir, "program.log"), "utf8");
    } catch {
      return "";
    }
  }

  // Ends the program if it still runs (TERM, then KILL), its helpers and the driver.
  async close() {
    const helpers = processTree(this.pid).filter((pid) => pid !== this.pid);
    const ended = (timeoutMs) =>
      waitFor(() => !isAlive(this.pid), {
        timeoutMs,
        what: `exit of koravent (pid ${this.pid})`,
      });
    if (isAlive(this.pid)) {
      this.signal("SIGTERM");
      try {
        await ended(10_000);
      } catch {
        this.signal("SIGKILL");
        await ended(5000).catch(() => {});
      }
    }
    // WebKit's helpers end by themselves once the program is gone (and may still be writing
    // storage until then); whatever remains goes with the driver's group.
    await waitFor(() => helpers.every((pid) => !isAlive(pid)), {
      timeoutMs: 5000,
      what: "WebKit helpers",
    }).catch(() => {});
    await stopChild(this.driver);
  }
}

export const TOUR_KEY = "koravent.tour.v1";

// Waits until the main window shows its shell.
export function waitForShell(app, timeoutMs = 30_000) {
  return waitFor(
    () => app.execute(`return document.querySelector('nav[aria-label="Main"]') !== null;`),
    { timeoutMs, what: "the shell" },
  );
}

// The guided tour opens over every page until it was done once; only tests about the tour want
// it. A profile's first start stores it done and loads the page again, so the tour never shows.
async function markTourDone(app) {
  await waitForShell(app);
  const fresh = await app.execute(
    `const fresh = localStorage.getItem(arguments[0]) !== "complete";
     localStorage.setItem(arguments[0], "complete");
     return fresh;`,
    [TOUR_KEY],
  );
  if (fresh) await reloadShell(app);
}

// Loads the main window's page again and waits for its new shell.
export async function reloadShell(app) {
  // The mark tells the reloaded page from the one still on screen.
  await app.execute(`window.__koraventBeforeReload = true; location.reload(); return true;`);
  await waitFor(
    () =>
      app.execute(
        `return window.__koraventBeforeReload === undefined &&
           document.querySelector('nav[aria-label="Main"]') !== null;`,
      ),
    { timeoutMs: 30_000, what: "the shell after the reload" },
  );
}

// Starts the program through a fresh WebKitWebDriver with the profile's environment; with the
// guided tour done unless `tour` is set.
export async function launch(display, profile, { args = [], tour = false } = {}) {
  const dir = profile.nextLaunchDir();
  const env = programEnv(display, profile);
  const wrapper = writeWrapper(dir, koraventBinary());
  const { driver, base } = await startDriver(env, dir);
  try {
    // Epoch milliseconds at which the driver was asked to start the program.
    const launchedAt = performance.timeOrigin + performance.now();
    const session = await driverRequest(
      base,
      "POST",
      "/session",
      {
        capabilities: {
          alwaysMatch: {
            "webkitgtk:browserOptions": { binary: wrapper, args },
            timeouts: { script: 60_000 },
          },
        },
      },
      60_000,
    );
    const pidFile = path.join(dir, "pid");
    const pid = await waitFor(
      () => fs.existsSync(pidFile) && Number(fs.readFileSync(pidFile, "utf8")),
      {
        timeoutMs: 10_000,
        what: "the program's pid",
      },
    );
    const app = new App({
      driver,
      base,
      sessionId: session.sessionId,
      dir,
      pid,
      profile,
      launchedAt,
    });
    profile.apps.add(app);
    if (!tour) await markTourDone(app);
    return app;
  } catch (error) {
    // The wrapper and the program are in the driver's group.
    await stopChild(driver);
    throw error;
  }
}

// One display and one profile for the tests of the suite that calls this, and, unless
// `launched` is false, one running program in them: started before the tests, ended after
// (disposing the profile ends its programs).
export function useRunningProgram({ launched = true } = {}) {
  const program = { display: undefined, profile: undefined, app: undefined };
  before(async () => {
    program.display = await startDisplay();
    program.profile = createProfile();
    if (launched) program.app = await launch(program.display, program.profile);
  });
  after(async () => {
    await program.profile?.dispose();
    await program.display?.stop();
  });
  return program;
}

// Runs the binary directly (no driver) with the profile's environment, until it ends.
export async function runDirect(
  display,
  profile,
  { args = [], timeoutMs = 20_000 } = {},
) {
  const child = spawnGroup(koraventBinary(), args, {
    env: programEnv(display, profile),
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stdout = "";
  let stderr = "";
  child.stdout.setEncoding("utf8").on("data", (chunk) => (stdout += chunk));
  child.stderr.setEncoding("utf8").on("data", (chunk) => (stderr += chunk));
  const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
  const [code, signal] = await once(child, "close");
  clearTimeout(timer);
  signalGroup(child.pid, "SIGKILL");
  groups.delete(child.pid);
  return { code, signal, stdout, stderr, timedOut: signal === "SIGKILL" };
}

// Resident memory in kB of a process, from /proc/<pid>/status: "VmRSS" (all of it) or
// "RssAnon" (without mapped files such as the shared WebKit libraries).
export function residentKb(pid, field = "VmRSS") {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    const match = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(status);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// The process and all its descendants (WebKit's helpers are children of the program).
export function processTree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length && all.length < 1000; i += 1)
    all.push(...childPids(all[i]));
  return all.filter(isAlive);
}

// Proportional memory in kB (shared pages split between the processes that map them).
export function proportionalKb(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const match = /^Pss:\s+(\d+) kB/m.exec(rollup);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

export function processName(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
}
