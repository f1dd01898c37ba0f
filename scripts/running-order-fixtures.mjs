#!/usr/bin/env node
// Writes the small running orders the import tests read into
// web/src/lib/runningOrderImport/fixtures/. Each holds cases a reader could get wrong:
//   running-order.docx           every line form of the text parser, and a paragraph style the
//                                document never defines (mammoth warns about it)
//   running-order-none.docx      headings and clock times only: nothing to import
//   running-order.xlsx           "Time | Item | Duration | Notes": start times beside durations,
//                                durations as time cells, numbers, words and a real date, a row
//                                without a title and a wholly empty row
//   running-order-plain.xlsx     no header word: titles from the first column and first row
//   running-order-long.xlsx      200 titled rows with durations
//   running-order-untimed.xlsx   twelve rows without durations
//   running-order.pdf            two pages, a word drawn as two touching runs
//   running-order-scan.pdf       one page holding only a picture
// Every run gives the same bytes: stored ZIPs with fixed times, PDFs without metadata.
// The benchmark and the desktop test build their large files with the writers below.
// Usage: node scripts/running-order-fixtures.mjs [outDir]

import { mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { crc32, deflateSync } from "node:zlib";
import { storedZip } from "./sample-quiz.mjs";
import {
  deflatedOfficeZip,
  pdfOfLines,
  wordDocument,
  workbookParts,
} from "./quiz-import-fixtures.mjs";

const webRequire = createRequire(new URL("../web/package.json", import.meta.url));
const { PDFDocument } = await import(pathToFileURL(webRequire.resolve("pdf-lib")).href);

export const FIXTURE_DIR = fileURLToPath(
  new URL("../web/src/lib/runningOrderImport/fixtures/", import.meta.url),
);

// --- Word document ------------------------------------------------------------------------

export const FIXTURE_WORD_PARAGRAPHS = [
  { text: "Sunday Service", style: "ServiceTitle" },
  "Programme:",
  "Running order",
  "Welcome - 5",
  "Sermon | 30 min",
  "Worship — 00:20:00",
  "Prayer (5)",
  "Announcements [2 mins]",
  "Reading - 1:30",
  "Pre-service music - 10",
  "Psalm 23 - 5",
  "Welcome 5 min",
  "Q&A (30 s)",
  "1. Opening prayer",
  "10:30",
  "9:45 pm",
  "10.30",
  "9.45 PM",
  "10.30 Welcome",
  "• Offering – 4",
  "x",
  "Testimony from the youth camp, with photographs and a short video clip",
  "",
];

export const fixtureDocx = () => wordDocument(FIXTURE_WORD_PARAGRAPHS);

// --- Workbooks ----------------------------------------------------------------------------

const at = (hour, minute) => ({ time: hour * 3600 + minute * 60 });

export const FIXTURE_SHEET_ROWS = [
  ["Sunday Service", null, null, null],
  ["Time", "Item", "Duration", "Notes"],
  [at(10, 0), "Welcome", { time: 300 }, "Doors open at 9:30"],
  [at(10, 5), "Worship", 15, null],
  [at(10, 20), "Sermon", "1 hour 15 minutes", at(11, 30)],
  [at(11, 35), "Communion", 0.25, { date: Date.UTC(2026, 4, 3) }],
  [null, null, null, null],
  [at(11, 40), null, 5, "Bring the candles"],
  [at(11, 45), "Offering", { date: Date.UTC(2026, 4, 3) }, null],
  [at(11, 50), "Benediction", null, "All stand"],
];

export const FIXTURE_PLAIN_ROWS = [
  ["Welcome", 5],
  ["Opening prayer", "3 min"],
];

export const longRows = (count) => [
  ["Item", "Duration"],
  ...Array.from({ length: count }, (_, i) => [`Item ${i + 1}`, 1 + (i % 10)]),
];

export const FIXTURE_UNTIMED_ROWS = [
  ["Item", "Duration"],
  ...Array.from({ length: 12 }, (_, i) => [`Untimed item ${i + 1}`, null]),
];

const storedWorkbook = (rows) => storedZip(workbookParts(rows));

// --- PDFs ---------------------------------------------------------------------------------

export const FIXTURE_PDF_PAGES = [
  [
    "Running order",
    // A change of weight inside a word: pdf.js gives two items with no gap between them.
    [["Wel", "bold"], ["come - 5"]],
    "Worship — 20 min",
  ],
  ["Sermon (30)", "Benediction"],
];

// A small grey picture as a PNG: signature, header, the zlib-packed rows, end.
function greyPng(size = 8) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 0, 0, 0, 0], 8); // 8-bit greyscale
  // Each row: filter type 0, then its pixels.
  const rows = Buffer.alloc(size * (size + 1), 0x80);
  for (let row = 0; row < size; row += 1) rows[row * (size + 1)] = 0;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// A page as a scanner makes it: one picture and no text.
export async function scannedPdf() {
  const document = await PDFDocument.create({ updateMetadata: false });
  const picture = await document.embedPng(greyPng());
  document.addPage([595, 842]).drawImage(picture, { x: 42, y: 42, width: 511, height: 758 });
  return Buffer.from(await document.save({ useObjectStreams: false }));
}

// --- large files for the benchmark and the desktop test -----------------------------------

// `count` timed rows with long notes, saved compressed as a spreadsheet program does; with the
// default notes the sheet part is far over 512 KiB.
export function largeRunningOrderWorkbook(count = 300, notesLength = 2_400) {
  const rows = [
    ["Time", "Item", "Duration", "Notes"],
    ...Array.from({ length: count }, (_, i) => [
      at(9 + Math.floor(i / 60), i % 60),
      `Item ${i + 1}`,
      { time: 60 * (1 + (i % 10)) },
      `Notes ${i + 1} `.padEnd(notesLength, "lorem ipsum dolor sit amet "),
    ]),
  ];
  return deflatedOfficeZip(workbookParts(rows), 6);
}

// `pages` pages of running-order lines, 40 to a page.
export function longRunningOrderPdf(pages = 50) {
  return pdfOfLines(
    Array.from({ length: pages }, (_, page) =>
      Array.from({ length: 40 }, (_, line) => `Item ${page * 40 + line + 1} - ${1 + (line % 9)}`),
    ),
  );
}

// --- all ----------------------------------------------------------------------------------

export async function runningOrderFixtures() {
  return {
    "running-order.docx": fixtureDocx(),
    "running-order-none.docx": wordDocument(["Programme:", "10:30", "9.45 pm", "Schedule -"]),
    "running-order.xlsx": storedWorkbook(FIXTURE_SHEET_ROWS),
    "running-order-plain.xlsx": storedWorkbook(FIXTURE_PLAIN_ROWS),
    "running-order-long.xlsx": storedWorkbook(longRows(200)),
    "running-order-untimed.xlsx": storedWorkbook(FIXTURE_UNTIMED_ROWS),
    "running-order.pdf": await pdfOfLines(FIXTURE_PDF_PAGES),
    "running-order-scan.pdf": await scannedPdf(),
  };
}

export async function writeRunningOrderFixtures(outDir = FIXTURE_DIR) {
  mkdirSync(outDir, { recursive: true });
  for (const [name, bytes] of Object.entries(await runningOrderFixtures())) {
    writeFileSync(join(outDir, name), bytes);
  }
}

if (import.meta.url === pathToFileURL(resolve(process.argv[1] ?? "")).href) {
  await writeRunningOrderFixtures(process.argv[2] ? resolve(process.argv[2]) : FIXTURE_DIR);
}
