// The Node.js check of scripts/setup (scripts/lib/node-check.sh) as a newcomer's machine meets
// it: a `node` that reports a version, with or without `npm` beside it, and nothing else on the
// PATH, so that the machine's own Node.js is out of sight.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

const check = join(
  dirname(fileURLToPath(import.meta.url)),
  "lib",
  "node-check.sh",
);
const scratch = mkdtempSync(join(tmpdir(), "setup-test-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

// Runs the check with a PATH holding only the given commands: its exit status and message.
function runCheck(name, { node, npm }) {
  const bin = join(scratch, name);
  mkdirSync(bin);
  if (node !== undefined)
    writeFileSync(join(bin, "node"), `#!/bin/sh\necho ${node}\n`, {
      mode: 0o755,
    });
  if (npm) writeFileSync(join(bin, "npm"), "#!/bin/sh\n", { mode: 0o755 });
  // Standard input from /dev/null: on a socket, bash would read ~/.bashrc first.
  const result = spawnSync(
    "/bin/bash",
    ["--norc", "-c", `source '${check}' && node_check`],
    {
      env: { PATH: bin },
      encoding: "utf8",
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  return { status: result.status, message: result.stderr };
}

const NEEDED =
  "Koravent's web build needs Node.js 20.19 or later on the 20 line, 22.12 or later on the " +
  "22 line, or 24 or later, with npm";
const HOW =
  "on Debian 12, whose own nodejs is 18, install Node.js 22 from NodeSource's Debian packages";

describe("scripts/setup's Node.js check", () => {
  const cases = [
    {
      name: "Debian 12's own",
      node: "v18.20.4",
      npm: false,
      found: "v18.20.4, no npm",
    },
    { name: "18 with npm", node: "v18.20.4", npm: true, found: "v18.20.4" },
    {
      name: "20 before vite's",
      node: "v20.18.3",
      npm: true,
      found: "v20.18.3",
    },
    { name: "21", node: "v21.7.3", npm: true, found: "v21.7.3" },
    {
      name: "22 before vite's",
      node: "v22.11.0",
      npm: true,
      found: "v22.11.0",
    },
    { name: "23", node: "v23.11.1", npm: true, found: "v23.11.1" },
    {
      name: "a good one without npm",
      node: "v22.12.0",
      npm: false,
      found: "v22.12.0, no npm",
    },
    { name: "none", node: undefined, npm: false, found: "no Node.js, no npm" },
    { name: "20.19", node: "v20.19.0", npm: true },
    { name: "20 later", node: "v20.20.2", npm: true },
    { name: "22.12", node: "v22.12.0", npm: true },
    { name: "24", node: "v24.0.0", npm: true },
    { name: "25", node: "v25.2.1", npm: true },
  ];
  for (const { name, node, npm, found } of cases) {
    it(`${found === undefined ? "takes" : "refuses"} ${name}`, () => {
      const { status, message } = runCheck(name.replaceAll(/\W/g, "-"), {
        node,
        npm,
      });
      if (found === undefined) {
        assert.equal(status, 0, message);
        assert.equal(message, "");
        return;
      }
      assert.equal(status, 1);
      // One sentence on one line: what is needed, what was found, and how to get it.
      assert.equal(message.trim().split("\n").length, 1, message);
      assert.ok(message.includes(NEEDED), message);
      assert.ok(message.includes(`(found: ${found})`), message);
      assert.ok(message.includes(HOW), message);
    });
  }
});
