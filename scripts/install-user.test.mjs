// install-user as someone handed a bad archive meets it: every refusal says why in one sentence
// on standard error, exits non-zero and leaves the home as it was. Archives are made by
// package-release with throw-away minisign keys.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

const scripts = dirname(fileURLToPath(import.meta.url));
const installUser = join(scripts, "install-user");
const scratch = mkdtempSync(join(tmpdir(), "install-user-test-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

const VERSION = "9.8.7";
const releaseName = (version) => `koravent-${version}-linux-x86_64.tar.gz`;

function newKey(name) {
  const pub = join(scratch, `${name}.pub`);
  const sec = join(scratch, `${name}.sec`);
  execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], {
    stdio: "ignore",
  });
  return { pub, sec };
}

function sign(file, key, comment) {
  execFileSync("minisign", ["-S", "-s", key.sec, "-m", file, "-t", comment], {
    stdio: "ignore",
  });
}

// A folder of its own for each case's files, so every archive carries the name the case needs.
let folders = 0;
function caseFolder() {
  const folder = join(scratch, `case-${(folders += 1)}`);
  mkdirSync(folder);
  return folder;
}

// A copy of the genuine release (and its signature) under `name`.
function copyOfRelease(release, name = releaseName(VERSION)) {
  const archive = join(caseFolder(), name);
  copyFileSync(release, archive);
  copyFileSync(`${release}.minisig`, `${archive}.minisig`);
  return archive;
}

// A gzipped tar of `files` under the release's name, signed with `key` as a release would be.
function signedTar(files, key) {
  const stage = mkdtempSync(join(scratch, "stage-"));
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(stage, path)), { recursive: true });
    writeFileSync(join(stage, path), text);
  }
  const archive = join(caseFolder(), releaseName(VERSION));
  execFileSync("tar", ["-C", stage, "-czf", archive, ...Object.keys(files)]);
  sign(archive, key, `koravent ${VERSION} linux-x86_64`);
  return archive;
}

function freshHome() {
  const home = mkdtempSync(join(scratch, "home-"));
  return { HOME: home, XDG_DATA_HOME: join(home, "data") };
}

function run(args, home) {
  const result = spawnSync(installUser, args, {
    env: { ...process.env, ...home },
    encoding: "utf8",
    timeout: 60_000,
  });
  return {
    status: result.status,
    stdout: result.stdout,
    stderr: result.stderr,
  };
}

// Nothing of an install: no version, no `current`, no launcher, no menu entry.
function assertNothingInstalled(home) {
  const root = join(home.XDG_DATA_HOME, "koravent");
  assert.equal(existsSync(join(root, "current")), false);
  assert.deepEqual(
    existsSync(join(root, "versions"))
      ? readdirSync(join(root, "versions"))
      : [],
    [],
  );
  assert.equal(existsSync(join(home.HOME, ".local", "bin", "koravent")), false);
  assert.equal(
    existsSync(join(home.XDG_DATA_HOME, "applications", "koravent.desktop")),
    false,
  );
}

describe("install-user", () => {
  const fixture = {};

  before(() => {
    fixture.key = newKey("maker");
    fixture.otherKey = newKey("stranger");
    const out = join(scratch, "release");
    const made = execFileSync(
      join(scripts, "package-release"),
      [
        "--test",
        "--binary",
        "/bin/true",
        "--key",
        fixture.key.sec,
        "--url-base",
        "http://127.0.0.1:1",
        "--version",
        VERSION,
        "--out",
        out,
      ],
      { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] },
    );
    fixture.release = resolve(dirname(scripts), made.trim());
  });

  it("installs a genuine release whose signature matches the key", () => {
    const home = freshHome();
    const result = run(
      [copyOfRelease(fixture.release), "--pubkey", fixture.key.pub],
      home,
    );
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stderr, "");
    const root = join(home.XDG_DATA_HOME, "koravent");
    assert.equal(readlinkSync(join(root, "current")), `versions/${VERSION}`);
    assert.equal(
      readlinkSync(join(home.HOME, ".local", "bin", "koravent")),
      join(root, "current", "bin", "koravent"),
    );
    assert.match(
      readFileSync(
        join(home.XDG_DATA_HOME, "applications", "koravent.desktop"),
        "utf8",
      ),
      new RegExp(`^Exec=${root}/current/bin/koravent$`, "m"),
    );
  });

  // Each case: the arguments it is given, and what its one sentence must say.
  const refusals = [
    {
      name: "a tampered archive",
      args: ({ release, key }) => {
        const archive = copyOfRelease(release);
        const bytes = readFileSync(archive);
        bytes[bytes.length >> 1] ^= 0x01;
        writeFileSync(archive, bytes);
        return [archive, "--pubkey", key.pub];
      },
      says: /the signature of \S+ does not match the key \S+maker\.pub\.$/,
    },
    {
      name: "an archive signed by another key",
      args: ({ release, key, otherKey }) => {
        const archive = copyOfRelease(release);
        sign(archive, otherKey, `koravent ${VERSION} linux-x86_64`);
        return [archive, "--pubkey", key.pub];
      },
      says: /the signature of \S+ does not match the key \S+maker\.pub\.$/,
    },
    {
      name: "a signed archive that holds no program",
      args: ({ key }) => [
        signedTar({ "notes.txt": "not a release\n" }, key),
        "--pubkey",
        key.pub,
      ],
      says: /is not a release: it holds no bin\/koravent\.$/,
    },
    {
      name: "a signed file that is no archive at all",
      args: ({ key }) => {
        const archive = join(caseFolder(), releaseName(VERSION));
        writeFileSync(archive, "plain text, not gzip\n");
        sign(archive, key, `koravent ${VERSION} linux-x86_64`);
        return [archive, "--pubkey", key.pub];
      },
      says: /is not a release: it cannot be unpacked\.$/,
    },
    {
      name: "a genuine release renamed to another version",
      args: ({ release, key }) => [
        copyOfRelease(release, releaseName("9.9.0")),
        "--pubkey",
        key.pub,
      ],
      says: /is not a Koravent 9\.9\.0 release: its signature names "koravent 9\.8\.7 linux-x86_64"\.$/,
    },
    {
      name: "an archive whose name is not a release's",
      args: ({ release }) => [copyOfRelease(release, "koravent.tar.gz")],
      says: /koravent\.tar\.gz is not a release: its name is not koravent-<version>-linux-x86_64\.tar\.gz\.$/,
    },
    {
      name: "a missing archive",
      args: () => [join(scratch, "nowhere", releaseName(VERSION))],
      says: /there is no file \S+nowhere\S+\.$/,
    },
    {
      name: "a missing public key",
      args: ({ release }) => [
        copyOfRelease(release),
        "--pubkey",
        join(scratch, "none.pub"),
      ],
      says: /the public key \S+none\.pub cannot be read as a minisign key\.$/,
    },
    {
      name: "a public key file that holds no key",
      args: ({ release }) => {
        const pub = join(caseFolder(), "garbage.pub");
        writeFileSync(
          pub,
          "untrusted comment: looks right\nbut is not a key\n",
        );
        return [copyOfRelease(release), "--pubkey", pub];
      },
      says: /the public key \S+garbage\.pub cannot be read as a minisign key\.$/,
    },
    {
      name: "an archive without its signature",
      args: ({ release, key }) => {
        const archive = copyOfRelease(release);
        rmSync(`${archive}.minisig`);
        return [archive, "--pubkey", key.pub];
      },
      says: /the signature \S+\.minisig is missing\.$/,
    },
    {
      name: "a signature file that is not a signature",
      args: ({ release, key }) => {
        const archive = copyOfRelease(release);
        writeFileSync(
          `${archive}.minisig`,
          "untrusted comment: x\nnot a signature\n",
        );
        return [archive, "--pubkey", key.pub];
      },
      says: /the signature \S+\.minisig cannot be read\.$/,
    },
  ];

  for (const refusal of refusals) {
    it(`refuses ${refusal.name} with one sentence and installs nothing`, () => {
      const home = freshHome();
      const result = run(refusal.args(fixture), home);
      assert.notEqual(result.status, 0);
      assert.equal(result.stdout, "");
      const lines = result.stderr.split("\n").filter(Boolean);
      assert.equal(lines.length, 1, result.stderr);
      assert.match(lines[0], /^Koravent was not installed: /);
      assert.match(lines[0], refusal.says);
      assertNothingInstalled(home);
    });
  }
});
