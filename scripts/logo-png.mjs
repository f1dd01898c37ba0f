#!/usr/bin/env node
// Writes web/public/koravent-logo.png: the logo of web/public/koravent-logo.svg drawn by
// Debian's Chromium at 512 × 512 pixels on a transparent background, for places that take no
// SVG. Run it again after changing the SVG.
// Usage: node scripts/logo-png.mjs [out.png]
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "../e2e/web/harness.mjs";

const SIZE = 512;
const svgPath = fileURLToPath(new URL("../web/public/koravent-logo.svg", import.meta.url));
const output = resolve(
  process.argv[2] ?? fileURLToPath(new URL("../web/public/koravent-logo.png", import.meta.url)),
);

const svg = readFileSync(svgPath, "utf8");
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: SIZE, height: SIZE } });
  await page.setContent(
    `<html><body style="margin:0;background:transparent">` +
      `<img src="data:image/svg+xml;base64,${Buffer.from(svg).toString("base64")}" ` +
      `width="${SIZE}" height="${SIZE}" style="display:block"></body></html>`,
  );
  await page.locator("img").evaluate((image) => image.decode());
  writeFileSync(output, await page.screenshot({ omitBackground: true }));
} finally {
  await browser.close();
}
