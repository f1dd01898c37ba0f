import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  statSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync } from "node:zlib";
import { embedAssets, inlineScripts } from "./embed-assets.mjs";

const scriptPath = fileURLToPath(new URL("./embed-assets.mjs", import.meta.url));
const srcDir = join(dirname(scriptPath), "..", "src");
const scratch = mkdtempSync(join(tmpdir(), "embed-assets-test-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

const INDEX_HTML = [
  "<!doctype html>",
  "<html><head>",
  '<script type="module" crossorigin src="/assets/index-abc.js"></script>',
  "<script>window.__first = 1;</script>",
  "</head><body>",
  '<script data-note="a > b">\r\n  window.__second = "ü";\r\n</script>',
  "</body></html>",
].join("\n");

// The fixture: a document with two inline scripts and one external one, both script kinds,
// a nested file, and a name that needs escaping in C++.
const FIXTURE = {
  "index.html": INDEX_HTML,
  "assets/index-abc.js": 'console.log("entry");\n',
  "assets/pdf.worker.min.mjs": "export const worker = true;\n",
  "assets/nested/deep/logo.svg": "<svg xmlns='http://www.w3.org/2000/svg'/>",
  "robots.txt": "User-agent: *\n",
  'help/odd "name"\\ü.txt': "needs escaping",
};

function writeTree(root, files) {
  for (const [path, content] of Object.entries(files)) {
    const full = join(root, path);
    mkdirSync(dirname(full), { recursive: true });
    writeFileSync(full, content);
  }
}

const sha256 = (bytes) => `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`;

// The entries of the generated table, read back from the C++ text.
function parseTable(cpp) {
  const entries = [...cpp.matchAll(/\{"((?:[^"\\]|\\.)*)"sv, (\d+)u, (\d+)u\}/g)];
  return entries.map(([, path, offset, length]) => ({
    path: unescapeCpp(path),
    offset: Number(offset),
    length: Number(length),
  }));
}

function unescapeCpp(literal) {
  const bytes = [];
  for (let i = 0; i < literal.length; i++) {
    if (literal[i] !== "\\") bytes.push(literal.charCodeAt(i));
    else if (/[0-7]/.test(literal[i + 1])) {
      bytes.push(parseInt(literal.slice(i + 1, i + 4), 8));
      i += 3;
    } else bytes.push(literal.charCodeAt(++i));
  }
  return Buffer.from(bytes).toString("utf8");
}

function hashListOf(cpp, name) {
  const block = new RegExp(`${name}Items\\[\\] = \\{([\\s\\S]*?)\\};`).exec(cpp);
  return block ? [...block[1].matchAll(/"([^"]*)"sv/g)].map(([, hash]) => hash) : [];
}

describe("embedding a web build", () => {
  const dist = join(scratch, "dist");
  const out = join(scratch, "out");
  let cpp;
  let blob;

  before(async () => {
    writeTree(dist, FIXTURE);
    await embedAssets(dist, out);
    cpp = readFileSync(join(out, "asset_table.cpp"), "utf8");
    blob = readFileSync(join(out, "assets.bin"));
  });

  it("lists every file once, sorted by path, with contiguous offsets covering the blob", () => {
    const table = parseTable(cpp);
    const expected = Object.keys(FIXTURE).map((p) => `/${p}`);
    assert.deepEqual(
      table.map((e) => e.path),
      [...expected].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b))),
    );
    let offset = 0;
    for (const entry of table) {
      assert.equal(entry.offset, offset, entry.path);
      offset += entry.length;
    }
    assert.equal(offset, blob.length);
  });

  it("stores each file as one Brotli stream that decompresses to the original", () => {
    for (const { path, offset, length } of parseTable(cpp)) {
      const stream = blob.subarray(offset, offset + length);
      assert.deepEqual(brotliDecompressSync(stream), Buffer.from(FIXTURE[path.slice(1)]), path);
    }
  });

  it("hashes every .js and .mjs file, uncompressed, in path order", () => {
    assert.deepEqual(hashListOf(cpp, "kGlobalScriptHashes"), [
      sha256(FIXTURE["assets/index-abc.js"]),
      sha256(FIXTURE["assets/pdf.worker.min.mjs"]),
    ]);
  });

  it("hashes the inline scripts of the document in order, as a browser reads them", () => {
    assert.match(cpp, /\{"\/index\.html"sv, kPage0Hashes\}/);
    assert.deepEqual(hashListOf(cpp, "kPage0Hashes"), [
      sha256("window.__first = 1;"),
      sha256('\n  window.__second = "ü";\n'),
    ]);
    assert.doesNotMatch(cpp, /kPage1Hashes/);
  });

  it("points the assembler at the blob by its absolute path", () => {
    const asm = readFileSync(join(out, "assets.S"), "utf8");
    assert.ok(asm.includes(`.incbin "${join(out, "assets.bin")}"`));
    assert.match(asm, /\.global koravent_asset_blob\n/);
    assert.match(asm, /\.global koravent_asset_blob_end\n/);
  });
});

describe("finding inline scripts", () => {
  const cases = [
    ["no scripts", "<p>hi</p>", []],
    ["only external scripts", '<script src="/a.js"></script><SCRIPT SRC=/b.js></SCRIPT>', []],
    ["a src without a value", "<script async src></script>", []],
    ["a data-src attribute is not a src", '<script data-src="x">a()</script>', ["a()"]],
    ["upper-case tags", "<SCRIPT>b()</SCRIPT >", ["b()"]],
    ["an empty inline script", "<script></script>", [""]],
    ["a quoted > in an attribute", '<script nonce="a>b">c()</script>', ["c()"]],
    [
      "a commented-out script",
      "<!-- <script>gone()</script> --><script>kept()</script>",
      ["kept()"],
    ],
    ["a comment opener inside a script", "<script>x = '<!--';</script>", ["x = '<!--';"]],
    ["CR LF and lone CR", "<script>\r\na();\rb();\r\n</script>", ["\na();\nb();\n"]],
  ];
  for (const [name, html, expected] of cases) {
    it(name, () => assert.deepEqual(inlineScripts(html), expected));
  }
});

describe("rebuilding", () => {
  it("leaves unchanged outputs untouched and rewrites changed ones", async () => {
    const dist = join(scratch, "rebuild-dist");
    const out = join(scratch, "rebuild-out");
    writeTree(dist, { "index.html": "<p>one</p>", "a.js": "1;" });
    await embedAssets(dist, out);
    const names = ["assets.bin", "assets.S", "asset_table.cpp"];
    const past = new Date("2020-01-01T00:00:00Z");
    const mtimes = () => names.map((n) => statSync(join(out, n)).mtimeMs);
    for (const n of names) utimesSync(join(out, n), past, past);

    await embedAssets(dist, out);
    assert.deepEqual(mtimes(), names.map(() => past.getTime()));

    // Same length, different bytes: the table text stays, but the blob and the assembler
    // source must change so the linked program picks up the new bytes.
    writeTree(dist, { "index.html": "<p>two</p>" });
    await embedAssets(dist, out);
    const [bin, asm] = mtimes();
    assert.notEqual(bin, past.getTime());
    assert.notEqual(asm, past.getTime());
  });
});

describe("the command line", () => {
  const run = (...args) => spawnSync(process.execPath, [scriptPath, ...args], { encoding: "utf8" });

  it("explains its usage when the arguments are wrong", () => {
    const result = run("only-one");
    assert.equal(result.status, 2);
    assert.match(result.stderr, /usage: node scripts\/embed-assets\.mjs <distDir> <outDir>/);
  });

  it("fails clearly when the build folder is missing", () => {
    const result = run(join(scratch, "no-such-dist"), join(scratch, "never"));
    assert.equal(result.status, 1);
    assert.match(result.stderr, /does not exist/);
  });

  it("writes exactly the three outputs, creating the folder", () => {
    const dist = join(scratch, "cli-dist");
    const out = join(scratch, "cli", "nested", "out");
    writeTree(dist, { "index.html": "<p>x</p>" });
    const result = run(dist, out);
    assert.equal(result.status, 0, result.stderr);
    assert.deepEqual(execFileSync("ls", [out], { encoding: "utf8" }).split("\n").filter(Boolean), [
      "asset_table.cpp",
      "assets.S",
      "assets.bin",
    ]);
  });
});

// Compiles the generated sources with the real header and reads the table back from a
// program, so escaping, empty lists and the blob symbols are checked where they matter.
describe("the generated sources in C++", { skip: !hasCompiler() && "g++ is not installed" }, () => {
  const program = `
#include <cstdio>
#include "config/asset_table.h"
int main() {
  const auto& t = koravent::config::embedded_asset_table();
  std::printf("blob %zu\\n", t.blob.size());
  for (const auto& a : t.assets) {
    unsigned long sum = 0;
    for (std::size_t i = 0; i < a.length; ++i) sum = sum * 31 + t.blob[a.offset + i];
    std::printf("asset %.*s %zu %zu %lu\\n", int(a.path.size()), a.path.data(), a.offset,
                a.length, sum);
  }
  for (const auto& h : t.global_script_hashes)
    std::printf("script %.*s\\n", int(h.size()), h.data());
  for (const auto& p : t.page_script_hashes)
    for (const auto& h : p.hashes)
      std::printf("page %.*s %.*s\\n", int(p.page.size()), p.page.data(), int(h.size()), h.data());
}
`;

  async function buildAndRun(name, files) {
    const dist = join(scratch, `${name}-dist`);
    // A space and a quote in the output folder exercise the .incbin escaping.
    const out = join(scratch, `${name} "out"`);
    mkdirSync(dist, { recursive: true });
    writeTree(dist, files);
    const table = await embedAssets(dist, out);
    const main = join(out, "main.cpp");
    writeFileSync(main, program);
    const exe = join(scratch, `${name}-table`);
    execFileSync("g++", [
      "-std=c++20", "-Wall", "-Wextra", "-Werror", `-I${srcDir}`,
      main, join(out, "asset_table.cpp"), join(out, "assets.S"), "-o", exe,
    ]);
    return { table, output: execFileSync(exe, { encoding: "utf8" }) };
  }

  it("reads back every asset's bytes, path and hashes", async () => {
    const { table, output } = await buildAndRun("full", FIXTURE);
    const blob = readFileSync(join(scratch, 'full "out"', "assets.bin"));
    const expected = [`blob ${blob.length}`];
    for (const { path, offset, length } of table.assets) {
      let sum = 0n;
      for (const byte of blob.subarray(offset, offset + length)) {
        sum = (sum * 31n + BigInt(byte)) & 0xffffffffffffffffn;
      }
      expected.push(`asset ${path} ${offset} ${length} ${sum}`);
    }
    expected.push(...table.globalScriptHashes.map((h) => `script ${h}`));
    for (const { page, hashes } of table.pageScriptHashes) {
      expected.push(...hashes.map((h) => `page ${page} ${h}`));
    }
    assert.deepEqual(output.trimEnd().split("\n"), expected);
  });

  it("compiles an empty build with no scripts at all", async () => {
    const { output } = await buildAndRun("empty", {});
    assert.equal(output, "blob 0\n");
  });
});

function hasCompiler() {
  return spawnSync("g++", ["--version"]).status === 0;
}
