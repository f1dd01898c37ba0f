// A per-user install replacing itself: `install-user` into a temporary home, the program
// started from `current`, and a release server on 127.0.0.1 that offers 99.0.0 made by
// `package-release`. The program under test is koravent-updatetest, which takes the release
// address and the signing key from its environment.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { createProfile, launch, startDisplay, waitFor } from "./harness.mjs";

const REPO = path.resolve(import.meta.dirname, "../..");
const RUNNING_VERSION = "0.22.10";
const OFFERED = "99.0.0";

let display;
let work;
let publicKey;
before(async () => {
  display = await startDisplay();
  work = fs.mkdtempSync(path.join(os.tmpdir(), "koravent-release-"));
  execFileSync(
    "minisign",
    ["-G", "-W", "-p", `${work}/key.pub`, "-s", `${work}/key.sec`],
    {
      stdio: "ignore",
    },
  );
  publicKey = Buffer.from(fs.readFileSync(`${work}/key.pub`)).toString(
    "base64",
  );
});
after(async () => {
  await display?.stop();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

function updateTestBinary() {
  const dir =
    process.env.KORAVENT_BUILD_DIR ??
    path.dirname(process.env.KORAVENT_BIN ?? "");
  return path.join(dir, "koravent-updatetest");
}

// The archive of `version` and its release information, served from `urlBase`.
function packageRelease(version, urlBase, out) {
  const archive = execFileSync(
    path.join(REPO, "scripts/package-release"),
    [
      "--test",
      "--binary",
      updateTestBinary(),
      "--key",
      `${work}/key.sec`,
      "--version",
      version,
      "--url-base",
      urlBase,
      "--out",
      out,
      "--notes",
      `Koravent ${version}`,
    ],
    { cwd: REPO, encoding: "utf8" },
  ).trim();
  return {
    archive,
    info: fs.readFileSync(path.join(out, "latest.json"), "utf8"),
  };
}

// Serves the release information and the archive; notes for each request whether the planned
// restart marker existed at that moment.
async function startReleaseServer(profile, { corrupt = false } = {}) {
  const requests = [];
  let release;
  const server = http.createServer((request, response) => {
    requests.push({
      url: request.url,
      planned: profile.exists("update-restart-planned"),
    });
    if (request.url === "/latest.json") {
      response.writeHead(200, { "content-type": "application/json" });
      response.end(release.info);
    } else if (request.url === `/${path.basename(release.archive)}`) {
      const bytes = fs.readFileSync(release.archive);
      if (corrupt) bytes[bytes.length >> 1] ^= 1;
      response.writeHead(200, { "content-length": bytes.length });
      response.end(bytes);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  release = packageRelease(
    OFFERED,
    base,
    fs.mkdtempSync(path.join(work, "out-")),
  );
  return {
    base,
    requests,
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}

// install-user of the running version into the profile's home; answers the install root.
function installUser(profile) {
  const out = fs.mkdtempSync(path.join(work, "first-"));
  const { archive } = packageRelease(
    RUNNING_VERSION,
    "http://127.0.0.1:1",
    out,
  );
  execFileSync(path.join(REPO, "scripts/install-user"), [archive], {
    env: { ...process.env, ...profile.env },
    stdio: "ignore",
  });
  return path.join(profile.env.XDG_DATA_HOME, "koravent");
}

async function launchInstalled(profile, root, server) {
  process.env.KORAVENT_BIN = path.join(root, "current", "bin", "koravent");
  process.env.KORAVENT_UPDATE_ENDPOINT = `${server.base}/latest.json`;
  process.env.KORAVENT_UPDATE_PUBKEY = publicKey;
  return launch(display, profile);
}

const versionsOf = (root) => fs.readdirSync(path.join(root, "versions")).sort();
const leftovers = (root) =>
  fs.readdirSync(root).filter((name) => name.startsWith("."));

// The install as a page runs it: the planned-restart marker first, then the download with its
// progress events.
async function installThroughBridge(app, version) {
  return app.executeAsync(
    `const [version] = arguments;
     const done = arguments[arguments.length - 1];
     const host = window.__KORAVENT_HOST__;
     const events = [];
     const stop = host.listen("updater:download-progress", (event) => events.push(event));
     host.invoke("prepare_for_update_restart")
       .then(() => host.invoke("updater:download_and_install", { version }))
       .then(() => ({ ok: true }), (error) => ({ ok: false, error: String(error) }))
       .then((answer) => { stop(); done({ ...answer, events }); });`,
    [version],
    120_000,
  );
}

// A fresh home with install-user's install and a release server for the tests of one suite.
function useInstall(options) {
  const setup = {};
  before(async () => {
    setup.profile = createProfile();
    setup.root = installUser(setup.profile);
    setup.server = await startReleaseServer(setup.profile, options);
  });
  after(async () => {
    await setup.profile?.dispose();
    await setup.server?.stop();
  });
  return setup;
}

describe("a per-user install", () => {
  const setup = useInstall();

  test("installs the signed release and restarts into it", async () => {
    const { profile, root, server } = setup;
    assert.equal(
      fs.readlinkSync(path.join(root, "current")),
      `versions/${RUNNING_VERSION}`,
    );
    const app = await launchInstalled(profile, root, server);

    const offer = await app.call("updater:check");
    assert.equal(offer.status, "available");
    assert.equal(offer.version, OFFERED);
    assert.equal(offer.currentVersion, RUNNING_VERSION);
    assert.equal(offer.body, `Koravent ${OFFERED}`);

    const installed = await installThroughBridge(app, OFFERED);
    assert.equal(installed.ok, true, installed.error);
    // The archive was asked for only once the restart was marked as planned.
    const archiveRequests = server.requests.filter((r) =>
      r.url.endsWith(".tar.gz"),
    );
    assert.equal(archiveRequests.length, 1);
    assert.equal(archiveRequests[0].planned, true);
    const kinds = installed.events.map((e) => e.event);
    assert.equal(kinds[0], "Started");
    assert.equal(kinds.at(-1), "Finished");
    const size = installed.events[0].data.contentLength;
    const sum = installed.events
      .filter((e) => e.event === "Progress")
      .reduce((total, e) => total + e.data.chunkLength, 0);
    assert.equal(sum, size);
    assert.equal(
      fs.readlinkSync(path.join(root, "current")),
      `versions/${OFFERED}`,
    );
    assert.deepEqual(versionsOf(root), [RUNNING_VERSION, OFFERED]);

    await app.send("process:restart");
    const newProgram = fs.realpathSync(
      path.join(root, "versions", OFFERED, "bin", "koravent"),
    );
    await waitFor(
      () => {
        try {
          return fs.readlinkSync(`/proc/${app.pid}/exe`) === newProgram;
        } catch {
          return false;
        }
      },
      { timeoutMs: 30_000, what: "the restart into the new version" },
    );
    await waitFor(
      () =>
        !profile.exists("update-restart-planned") &&
        profile.exists("run-in-progress"),
      { timeoutMs: 30_000, what: "the new start's markers" },
    );
    assert.equal(profile.exists("pending-crash-report.json"), false);
    assert.deepEqual(leftovers(root), []);
  });
});

describe("a release whose archive was changed after signing", () => {
  const setup = useInstall({ corrupt: true });

  test("is refused and changes nothing", async () => {
    const { profile, root, server } = setup;
    const app = await launchInstalled(profile, root, server);
    const runId = await app.call("app_run_id");
    assert.equal((await app.call("updater:check")).status, "available");

    const installed = await installThroughBridge(app, OFFERED);
    assert.equal(installed.ok, false);
    assert.equal(await app.call("cancel_update_restart"), null);

    assert.equal(
      fs.readlinkSync(path.join(root, "current")),
      `versions/${RUNNING_VERSION}`,
    );
    assert.deepEqual(versionsOf(root), [RUNNING_VERSION]);
    assert.deepEqual(leftovers(root), []);
    assert.equal(profile.exists("update-restart-planned"), false);
    assert.equal(await app.call("app_run_id"), runId);
    assert.equal(app.isRunning(), true);
  });
});
