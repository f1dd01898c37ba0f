#!/usr/bin/env node
// Turns the web build (web/dist) into sources the native host links in:
//   assets.bin        every file as one Brotli stream, concatenated in path order
//   assets.S          pulls assets.bin into .rodata between two symbols
//   asset_table.cpp   paths, offsets, lengths and the script hashes of the security policy
// Usage: node scripts/embed-assets.mjs <distDir> <outDir>
// Plain Node, no dependencies, so it runs straight after `npm run build` from CMake.

import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { promisify } from "node:util";
import { brotliCompress, constants as zlib } from "node:zlib";

const brotliCompressAsync = promisify(brotliCompress);

// Every file under distDir, as table paths ("/" + relative path with forward slashes), sorted
// by their UTF-8 bytes so the order matches a byte-wise comparison on the native side.
export function listAssetPaths(distDir) {
  const paths = [];
  const walk = (dir, prefix) => {
    for (const name of readdirSync(dir)) {
      const full = join(dir, name);
      const stat = statSync(full);
      if (stat.isDirectory()) walk(full, `${prefix}${name}/`);
      else if (stat.isFile()) paths.push(`${prefix}${name}`);
    }
  };
  walk(distDir, "/");
  return paths.sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
}

// Runs on libuv's thread pool, so the files of a build compress in parallel.
export function compressAsset(bytes) {
  return brotliCompressAsync(bytes, {
    params: {
      [zlib.BROTLI_PARAM_QUALITY]: 11,
      [zlib.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
}

// The source expression a Content-Security-Policy script-src accepts for these bytes.
export function scriptHash(bytes) {
  return `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`;
}

export function isScriptFile(path) {
  return path.endsWith(".js") || path.endsWith(".mjs");
}

// The texts of a document's inline scripts (script elements without a src attribute), in
// document order. Browsers hash the text after the parser has turned CR LF and lone CR into
// LF, so the same is done here; script contents are raw text, nothing else is decoded.
export function inlineScripts(html) {
  const text = html.replace(/\r\n?/g, "\n");
  // Comments and script elements are matched in one left-to-right pass, so a script inside a
  // comment is skipped and a "<!--" inside a script body stays part of that script.
  const commentOrScript =
    /<!--[\s\S]*?-->|<script\b((?:[^>"']|"[^"]*"|'[^']*')*)>([\s\S]*?)<\/script\s*>/gi;
  const scripts = [];
  for (const [match, attributes, body] of text.matchAll(commentOrScript)) {
    if (match.startsWith("<!--")) continue;
    if (!/(?:^|\s)src(?=[\s=/]|$)/i.test(attributes ?? "")) scripts.push(body ?? "");
  }
  return scripts;
}

// A C++ string literal for any text: printable ASCII stays, the rest becomes octal escapes
// (always three digits, so a following digit is never swallowed).
export function cppString(text) {
  let out = '"';
  for (const byte of Buffer.from(text, "utf8")) {
    if (byte === 0x22) out += '\\"';
    else if (byte === 0x5c) out += "\\\\";
    else if (byte >= 0x20 && byte < 0x7f) out += String.fromCharCode(byte);
    else out += `\\${byte.toString(8).padStart(3, "0")}`;
  }
  return `${out}"`;
}

// A GNU as string literal for a file name (backslash, quote and control bytes escaped).
export function asmString(text) {
  let out = '"';
  for (const byte of Buffer.from(text, "utf8")) {
    if (byte === 0x22) out += '\\"';
    else if (byte === 0x5c) out += "\\\\";
    else if (byte < 0x20 || byte === 0x7f) out += `\\${byte.toString(8).padStart(3, "0")}`;
    else out += String.fromCharCode(byte);
  }
  return `${out}"`;
}

// Reads, compresses and hashes every file of the build.
export async function buildAssetTable(distDir) {
  const files = listAssetPaths(distDir).map((path) => {
    const bytes = readFileSync(join(distDir, path));
    return { path, bytes, compressed: compressAsset(bytes) };
  });
  const assets = [];
  const globalScriptHashes = [];
  const pageScriptHashes = [];
  const streams = [];
  let offset = 0;
  for (const { path, bytes, compressed: pending } of files) {
    const compressed = await pending;
    assets.push({ path, offset, length: compressed.length });
    streams.push(compressed);
    offset += compressed.length;
    if (isScriptFile(path)) globalScriptHashes.push(scriptHash(bytes));
    if (path.endsWith(".html")) {
      const hashes = inlineScripts(bytes.toString("utf8")).map((s) => scriptHash(Buffer.from(s)));
      if (hashes.length > 0) pageScriptHashes.push({ page: path, hashes });
    }
  }
  return { assets, globalScriptHashes, pageScriptHashes, blob: Buffer.concat(streams) };
}

export function assemblySource(binPath, blob) {
  const digest = createHash("sha256").update(blob).digest("hex");
  return [
    "/* Generated by scripts/embed-assets.mjs. Do not edit.",
    " * The digest below changes with assets.bin, so this file is assembled again whenever the",
    " * blob changes, even when the table source stays the same.",
    ` * assets.bin sha256 ${digest} */`,
    "  .section .rodata",
    "  .balign 16",
    "  .global koravent_asset_blob",
    "koravent_asset_blob:",
    `  .incbin ${asmString(binPath)}`,
    "  .global koravent_asset_blob_end",
    "koravent_asset_blob_end:",
    '  .section .note.GNU-stack,"",@progbits',
    "",
  ].join("\n");
}

// An array with its span, or an empty span: C++ has no zero-length arrays.
function spanOf(name, type, items) {
  if (items.length === 0) return [`constexpr std::span<const ${type}> ${name}{};`];
  return [
    `constexpr ${type} ${name}Items[] = {`,
    ...items.map((item) => `    ${item},`),
    "};",
    `constexpr std::span<const ${type}> ${name}{${name}Items};`,
  ];
}

export function tableSource({ assets, globalScriptHashes, pageScriptHashes }) {
  const pageLists = pageScriptHashes.flatMap(({ hashes }, i) =>
    spanOf(`kPage${i}Hashes`, "std::string_view", hashes.map((h) => `${cppString(h)}sv`)),
  );
  return [
    "// Generated by scripts/embed-assets.mjs from the web build. Do not edit.",
    '#include "config/asset_table.h"',
    "",
    "#include <cstdint>",
    "#include <span>",
    "#include <string_view>",
    "",
    'extern "C" const unsigned char koravent_asset_blob[];',
    'extern "C" const unsigned char koravent_asset_blob_end[];',
    "",
    "namespace koravent::config {",
    "namespace {",
    "",
    "using namespace std::string_view_literals;",
    "",
    ...spanOf(
      "kAssets",
      "EmbeddedAsset",
      assets.map((a) => `{${cppString(a.path)}sv, ${a.offset}u, ${a.length}u}`),
    ),
    "",
    ...spanOf(
      "kGlobalScriptHashes",
      "std::string_view",
      globalScriptHashes.map((h) => `${cppString(h)}sv`),
    ),
    "",
    ...pageLists,
    ...(pageLists.length > 0 ? [""] : []),
    ...spanOf(
      "kPageScriptHashes",
      "PageScriptHashes",
      pageScriptHashes.map(({ page }, i) => `{${cppString(page)}sv, kPage${i}Hashes}`),
    ),
    "",
    "}  // namespace",
    "",
    "const AssetTable& embedded_asset_table() {",
    "  // The two symbols bracket the blob in assets.S; their distance is its size.",
    "  static const AssetTable table{",
    "      kAssets,",
    "      kGlobalScriptHashes,",
    "      kPageScriptHashes,",
    "      std::span<const unsigned char>(",
    "          koravent_asset_blob,",
    "          static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(koravent_asset_blob_end) -",
    "                                   reinterpret_cast<std::uintptr_t>(koravent_asset_blob))),",
    "  };",
    "  return table;",
    "}",
    "",
    "}  // namespace koravent::config",
    "",
  ].join("\n");
}

// Leaves an unchanged file untouched so its timestamp does not trigger a rebuild.
function writeIfChanged(path, content) {
  const bytes = Buffer.isBuffer(content) ? content : Buffer.from(content, "utf8");
  if (existsSync(path) && readFileSync(path).equals(bytes)) return false;
  writeFileSync(path, bytes);
  return true;
}

export async function embedAssets(distDir, outDir) {
  const dist = resolve(distDir);
  const out = resolve(outDir);
  if (!existsSync(dist) || !statSync(dist).isDirectory()) {
    throw new Error(`the web build folder ${dist} does not exist; run npm run build in web/`);
  }
  mkdirSync(out, { recursive: true });
  const table = await buildAssetTable(dist);
  const binPath = join(out, "assets.bin");
  writeIfChanged(binPath, table.blob);
  writeIfChanged(join(out, "assets.S"), assemblySource(binPath, table.blob));
  writeIfChanged(join(out, "asset_table.cpp"), tableSource(table));
  return table;
}

async function main(argv) {
  if (argv.length !== 2) {
    console.error("usage: node scripts/embed-assets.mjs <distDir> <outDir>");
    return 2;
  }
  try {
    const table = await embedAssets(argv[0], argv[1]);
    console.log(
      `embedded ${table.assets.length} files, ${table.blob.length} compressed bytes, ` +
        `${table.globalScriptHashes.length} script hashes`,
    );
    return 0;
  } catch (error) {
    console.error(`embed-assets: ${error instanceof Error ? error.message : String(error)}`);
    return 1;
  }
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  process.exitCode = await main(process.argv.slice(2));
}
