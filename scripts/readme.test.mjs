// The README's shell blocks, run as a reader pastes them from the repository's folder: against a
// stack started by `make services` (its state under $XDG_STATE_HOME) from a build folder that
// holds only what `make run` builds, so `make services` must build both services itself; but on
// free ports and with a cluster removed afterwards, so it never meets the stack `make test`
// keeps on the default ports. The README shows the default addresses; only those two are
// replaced by this stack's before a block runs. Every block of the README is listed below,
// either run with what it must show or named as not run, with the reason.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import {
  chmodSync,
  existsSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { exited } from "../e2e/lib/accountServices.mjs";
import { launchChromium, waitFor } from "../e2e/web/harness.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = process.env.KORAVENT_BUILD_DIR ?? join(root, "build");
const DEFAULT_ACCOUNTS = "http://127.0.0.1:47321";
const DEFAULT_RELAY = "http://127.0.0.1:47322";

// Each ```sh block with the heading it stands under, in the README's order.
function readmeBlocks() {
  const text = readFileSync(join(root, "README.md"), "utf8");
  const blocks = [];
  let heading = "";
  const lines = text.split("\n");
  for (let i = 0; i < lines.length; i += 1) {
    if (/^#+ /.test(lines[i])) heading = lines[i].replace(/^#+ /, "");
    if (lines[i] !== "```sh") continue;
    const end = lines.indexOf("```", i + 1);
    assert.ok(end > i, `an unclosed block under "${heading}"`);
    blocks.push({ heading, text: `${lines.slice(i + 1, end).join("\n")}\n` });
    i = end;
  }
  return blocks;
}

// Runs a command to its end in the repository's folder; its output, or a failure naming it.
function runCommand(command, args, env = process.env) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { cwd: root, env, stdio: "pipe" });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    // Building the program on 2 busy cores; bounded all the same.
    const timer = setTimeout(() => child.kill("SIGKILL"), 3_600_000);
    child.on("close", (code) => {
      clearTimeout(timer);
      if (code === 0) resolve(output);
      else
        reject(
          new Error(
            `${command} ${args.join(" ")} (exit ${code}):\n${output.slice(-3000)}`,
          ),
        );
    });
  });
}

// A build folder beside the test build holding what `make run` builds: its configuration and
// the program, none of the services.
async function runOnlyBuild() {
  const folder = `${buildDir}-run-only`;
  rmSync(folder, { recursive: true, force: true });
  await runCommand("make", [
    "--no-print-directory",
    "configure",
    `BUILD_DIR=${folder}`,
  ]);
  await runCommand("cmake", ["--build", folder, "--target", "koravent"]);
  assert.ok(existsSync(join(folder, "koravent")), "make run's program");
  return folder;
}

// `make services` on free ports with a throw-away cluster, as a reader runs it; resolves once
// it has printed where everything is.
async function startStack(stateHome, folder) {
  const child = spawn(
    "make",
    [
      "--no-print-directory",
      "services",
      `BUILD_DIR=${folder}`,
      "SERVICES_FLAGS=--throw-away --accounts-port 0 --relay-port 0",
    ],
    {
      cwd: root,
      env: { ...process.env, XDG_STATE_HOME: stateHome },
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let out = "";
  let err = "";
  child.stderr.on("data", (chunk) => (err += chunk));
  const printed = new Promise((resolve, reject) => {
    // It builds both services first: bounded, long enough for 2 busy cores.
    const timer = setTimeout(
      () => reject(new Error("make services did not start")),
      1_800_000,
    );
    child.stdout.on("data", (chunk) => {
      out += chunk;
      if (/^Database: .*$/m.test(out)) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(
        new Error(`make services ended (exit ${code}): ${err.slice(-2000)}`),
      );
    });
  });
  // make hands SIGTERM to scripts/services and ends once it has stopped everything.
  const stop = async () => {
    child.kill("SIGTERM");
    await exited(child, 60_000);
  };
  try {
    await printed;
  } catch (failure) {
    await stop();
    throw failure;
  }
  child.removeAllListeners("exit");
  const line = (pattern) => {
    const found = pattern.exec(out);
    assert.ok(found, `make services printed no ${pattern}:\n${out}`);
    return found[1];
  };
  return {
    accounts: line(/^Account service: (\S+)/m),
    relay: line(/^Relay: (http\S+)/m),
    mail: line(/^Mail: written as \.eml files to (.+), not sent/m),
    stop,
  };
}

// Runs a block's text in bash, as pasted into a shell (no -e): its output and exit status.
// `detached` gives it a process group of its own, ended by the caller.
function runBlock(text, env, { detached = false } = {}) {
  const child = spawn("bash", ["-c", text], {
    cwd: root,
    env,
    detached,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const result = { child, stdout: "", stderr: "" };
  child.stdout.on("data", (chunk) => (result.stdout += chunk));
  child.stderr.on("data", (chunk) => (result.stderr += chunk));
  result.done = new Promise((resolve) => {
    const timer = setTimeout(() => child.kill("SIGKILL"), 60_000);
    child.on("close", (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout: result.stdout, stderr: result.stderr });
    });
  });
  return result;
}

// A block that ends by itself: it must end well and say nothing on standard error. Its output.
async function runToEnd(text, env) {
  const { code, stdout, stderr } = await runBlock(text, env).done;
  assert.equal(code, 0, stderr);
  assert.equal(stderr, "");
  return stdout;
}

// What a sign-up outside test mode answers: the address it was sent, no session.
function signedUpWithoutTokens(stdout, email) {
  const answer = JSON.parse(stdout);
  assert.equal(answer.email ?? answer.user?.email, email, stdout);
  assert.equal(answer.access_token, undefined, stdout);
  assert.equal(answer.refresh_token, undefined, stdout);
}

describe("the README's shell blocks, pasted from the repository's folder", () => {
  const scratch = mkdtempSync(join(tmpdir(), "readme-test-"));
  const stateHome = join(scratch, "state");
  const home = join(scratch, "home");
  const tmp = join(scratch, "tmp");
  const shims = join(scratch, "bin");
  const opened = join(scratch, "opened-url");
  const roomFile = join(tmp, "koravent-room.json");
  const dataHome = join(scratch, "data");
  let runOnly;
  let stack;
  let env;
  let browser;
  // The build directories are left out: the test runner makes <build>-tsan and <build>-fuzz
  // beside this suite while it runs, and a block that wrote there would not show in the checkout.
  const buildName = basename(buildDir);
  const checkoutEntries = () =>
    readdirSync(root)
      .filter((name) => name !== buildName && !name.startsWith(`${buildName}-`))
      .sort();
  const rootEntries = checkoutEntries();
  // The loop that sends snapshots, kept running from its block until the page has shown them.
  let snapshots;

  // Where each block of the README is: a text only it holds. A block without an entry, or an
  // entry without its block, fails the test, so a changed README is looked at here.
  const cases = [
    {
      holds: "make run",
      notRun:
        "starts the desktop program's window, and `make test` runs this test itself",
    },
    {
      holds: "scripts/install-user dist/release/koravent-",
      notRun:
        "asks for the maker's new password twice; install-user.test.mjs runs install-user on " +
        "releases it signs, and a test below checks the archive's name and folder",
    },
    {
      holds: "ln -sfn versions/<previous> current.new",
      // An install under $XDG_DATA_HOME with two versions; <previous> is the reader's to fill in.
      async run(block) {
        const install = join(dataHome, "koravent");
        for (const version of ["0.22.9", "0.22.10"])
          mkdirSync(join(install, "versions", version), { recursive: true });
        symlinkSync("versions/0.22.10", join(install, "current"));
        const stdout = await runToEnd(
          block.replaceAll("<previous>", "0.22.9"),
          {
            ...env,
            XDG_DATA_HOME: dataHome,
          },
        );
        assert.equal(stdout, "0.22.10\n0.22.9\n");
        assert.ok(lstatSync(join(install, "current")).isSymbolicLink());
        assert.equal(readlinkSync(join(install, "current")), "versions/0.22.9");
      },
    },
    {
      holds: "make services",
      notRun:
        "runs until Ctrl-C; the stack here is `make services` itself, on free ports",
    },
    {
      holds: '"email":"you@example.org"',
      async run(block) {
        signedUpWithoutTokens(await runToEnd(block, env), "you@example.org");
      },
    },
    {
      holds: '"email":"viewer@example.org","password":"at least 8","data"',
      async run(block) {
        signedUpWithoutTokens(await runToEnd(block, env), "viewer@example.org");
      },
    },
    {
      holds: "/auth/v1/verify",
      async run(block) {
        assert.equal(await runToEnd(block, env), "{}");
      },
    },
    {
      holds: "grant_type=password",
      async run(block) {
        // An earlier paste's file, readable by all, is made private too.
        writeFileSync(roomFile, "{}", { mode: 0o644 });
        chmodSync(roomFile, 0o644);
        await runToEnd(block, env);
        assert.equal(
          statSync(roomFile).mode & 0o777,
          0o600,
          "the room file is private",
        );
        const room = JSON.parse(readFileSync(roomFile, "utf8"));
        for (const key of ["roomId", "observerUrl", "mediaSocketUrl"])
          assert.equal(
            typeof room[key],
            "string",
            `${key} in ${JSON.stringify(room)}`,
          );
        assert.ok(
          room.observerUrl.startsWith(`${stack.relay}/join/`),
          room.observerUrl,
        );
      },
    },
    {
      holds: "chromium --no-sandbox",
      async run(block) {
        await runToEnd(block, env);
        const room = JSON.parse(readFileSync(roomFile, "utf8"));
        // Chromium refuses to run as root with its sandbox.
        const asRoot = process.getuid() === 0 ? "--no-sandbox\n" : "";
        assert.equal(
          readFileSync(opened, "utf8"),
          `${asRoot}${room.observerUrl}\n`,
        );
      },
    },
    {
      holds: 'require("./web/node_modules/ws")',
      async run(block) {
        // It runs until Ctrl-C: long enough here for the display link's page to show it.
        snapshots = runBlock(block, env, { detached: true });
        const page = await browser.newPage();
        await page.goto(readFileSync(opened, "utf8").trim().split("\n").at(-1));
        const seen = () => page.locator("#item-line").textContent();
        await waitFor(async () => (await seen()) === "Breakout A", {
          timeoutMs: 20_000,
          what: '"Breakout A" on the display link',
        });
        await waitFor(
          async () =>
            /^[45]:\d\d$/.test(await page.locator("#clock").textContent()),
          {
            timeoutMs: 10_000,
            what: "the five-minute clock",
          },
        );
        process.kill(-snapshots.child.pid, "SIGINT");
        const { stderr } = await snapshots.done;
        snapshots = undefined;
        assert.equal(stderr, "");
      },
    },
  ];

  before(async () => {
    for (const folder of [stateHome, home, tmp, shims]) mkdirSync(folder);
    // Chromium is only asked to open the link; the test opens it in its own headless one.
    writeFileSync(
      join(shims, "chromium"),
      `#!/bin/sh\nprintf '%s\\n' "$@" > '${opened}'\n`,
    );
    chmodSync(join(shims, "chromium"), 0o755);
    runOnly = await runOnlyBuild();
    stack = await startStack(stateHome, runOnly);
    env = {
      PATH: `${shims}:${process.env.PATH}`,
      HOME: home,
      XDG_STATE_HOME: stateHome,
      TMPDIR: tmp,
      LANG: "C.UTF-8",
    };
    browser = await launchChromium();
  });

  after(async () => {
    if (snapshots) process.kill(-snapshots.child.pid, "SIGKILL");
    await browser?.close();
    await stack?.stop();
    rmSync(scratch, { recursive: true, force: true });
    if (runOnly) rmSync(runOnly, { recursive: true, force: true });
  });

  it("make services built both services in the folder make run built", async () => {
    assert.match(stack.relay, /^http:\/\/127\.0\.0\.1:\d+$/);
    // Nothing of either is left to build: it built them from the sources as they are.
    const again = await runCommand("cmake", [
      "--build",
      runOnly,
      "--target",
      "koravent-accounts",
      "koravent-relay",
    ]);
    assert.doesNotMatch(again, /Building|Linking/, again);
  });

  it("a second make services says that a stack already runs", async () => {
    const second = runBlock(
      `make --no-print-directory services BUILD_DIR='${runOnly}' ` +
        `SERVICES_FLAGS='--throw-away --accounts-port 0 --relay-port 0'`,
      { ...process.env, XDG_STATE_HOME: stateHome },
    );
    const { code, stderr } = await second.done;
    assert.notEqual(code, 0);
    assert.match(
      stderr,
      /a stack already runs from .*koravent\/services; stop it \(Ctrl-C where it runs\)/,
    );
  });

  it("the install block names the archive package-release writes", () => {
    const install = readmeBlocks().find((block) =>
      block.text.includes("scripts/install-user dist/release/"),
    );
    const version = /^project\(koravent VERSION (\S+) /m.exec(
      readFileSync(join(root, "CMakeLists.txt"), "utf8"),
    )[1];
    assert.ok(
      install.text.includes(
        `dist/release/koravent-${version}-linux-x86_64.tar.gz`,
      ),
      install.text,
    );
    assert.match(
      readFileSync(join(root, "scripts", "package-release"), "utf8"),
      /\bout="dist\/release"/,
    );
  });

  it("the stack writes its mail where the README's confirmation looks for it", () => {
    assert.equal(stack.mail, join(stateHome, "koravent", "services", "mail"));
  });

  it("every block is run or named, and the run ones work in the README's order", async () => {
    const blocks = readmeBlocks();
    const entries = blocks.map((block) => {
      const matching = cases.filter((c) => block.text.includes(c.holds));
      assert.equal(
        matching.length,
        1,
        `the block under "${block.heading}" needs exactly one case here:\n${block.text}`,
      );
      return { block, entry: matching[0] };
    });
    for (const c of cases)
      assert.ok(
        entries.some(({ entry }) => entry === c),
        `no README block holds ${c.holds}`,
      );

    for (const { block, entry } of entries) {
      if (entry.notRun) continue;
      const text = block.text
        .replaceAll(DEFAULT_ACCOUNTS, stack.accounts)
        .replaceAll(DEFAULT_RELAY, stack.relay);
      // Any other spelling of a default port would reach the stack `make test` runs there.
      assert.doesNotMatch(
        text,
        /:4732[12]\b/,
        `a default port left in:\n${block.text}`,
      );
      await entry.run(text);
    }
    assert.ok(existsSync(roomFile), "the room went to ${TMPDIR:-/tmp}");
    assert.deepEqual(
      checkoutEntries(),
      rootEntries,
      "nothing new in the checkout",
    );
  });

  it("the blocks that reach a service name the default addresses", () => {
    const texts = readmeBlocks().map((block) => block.text);
    assert.ok(
      texts.some((text) => text.includes(`${DEFAULT_ACCOUNTS}/auth/v1/signup`)),
    );
    assert.ok(texts.some((text) => text.includes(`${DEFAULT_RELAY}/v1/rooms`)));
  });
});
