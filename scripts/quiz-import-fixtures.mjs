#!/usr/bin/env node
// Writes the small question files the import tests read, one per kind, into
// web/src/lib/quizImport/fixtures/. Each holds a case a reader once got wrong:
//   quiz-import.csv   a quoted cell with a comma, a doubled quote and a line break; a stray quote
//   quiz-import.xlsx  a time-formatted Seconds cell, a TRUE/FALSE pair, a date-formatted option
//   quiz-import.docx  labelled choices with markers, and a question without an answer key
//   quiz-import.pdf   "Answer" drawn as two touching runs, and a question without a key
// Every run gives the same bytes: stored ZIPs with fixed times, a PDF without metadata.
// The benchmark builds its large files with the same writers.
// Usage: node scripts/quiz-import-fixtures.mjs [outDir]

import { mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import {
  contentTypes,
  packageRelationships,
  storedZip,
  workbook,
  workbookRelationships,
} from "./sample-quiz.mjs";

const webRequire = createRequire(new URL("../web/package.json", import.meta.url));
const { PDFDocument, StandardFonts } = await import(
  pathToFileURL(webRequire.resolve("pdf-lib")).href
);
const { zipSync, strToU8 } = await import(pathToFileURL(webRequire.resolve("fflate")).href);

export const FIXTURE_DIR = fileURLToPath(
  new URL("../web/src/lib/quizImport/fixtures/", import.meta.url),
);

const xmlText = (text) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
const REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// --- CSV ----------------------------------------------------------------------------------

export function fixtureCsv() {
  return Buffer.from(
    [
      "Question,Option A,Option B,Option C,Correct Answer,Seconds,Points",
      '"Which city, on the Tiber, holds the ""Eternal City"" name?\nPick one.",Rome,Paris,,A,20,200',
      'Which word means 5" of rain?,Deluge,Drizzle,,deluge,,',
      "",
      "Which planet is known as the red planet?,Venus,Mars,Jupiter,option b,45,300",
      "",
    ].join("\r\n"),
    "utf8",
  );
}

// --- Workbook -----------------------------------------------------------------------------

const SHEET_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Cell formats of styles.xml: 1 a time of day, 2 a calendar date.
const TIME_STYLE = 1;
const DATE_STYLE = 2;
const EXCEL_DAY_ZERO = Date.UTC(1899, 11, 30);
const excelSerial = (utcMs) => (utcMs - EXCEL_DAY_ZERO) / 86_400_000;

const columnName = (index) => String.fromCharCode(65 + index);

// A cell: a text, a number, a boolean, or { time: seconds } / { date: utc ms }.
function sheetCell(value, ref) {
  if (value === null) return "";
  if (typeof value === "string") {
    return `<c r="${ref}" t="inlineStr"><is><t xml:space="preserve">${xmlText(value)}</t></is></c>`;
  }
  if (typeof value === "boolean") return `<c r="${ref}" t="b"><v>${value ? 1 : 0}</v></c>`;
  if (typeof value === "number") return `<c r="${ref}"><v>${value}</v></c>`;
  if ("time" in value) return `<c r="${ref}" s="${TIME_STYLE}"><v>${value.time / 86_400}</v></c>`;
  return `<c r="${ref}" s="${DATE_STYLE}"><v>${excelSerial(value.date)}</v></c>`;
}

export function workbookParts(rows) {
  const sheetRows = rows
    .map((row, r) => {
      const cells = row.map((value, c) => sheetCell(value, `${columnName(c)}${r + 1}`)).join("");
      return `<row r="${r + 1}">${cells}</row>`;
    })
    .join("");
  // The package parts are the sample workbook's; only the styles and the sheet differ.
  return [
    ["[Content_Types].xml", contentTypes()],
    ["_rels/.rels", packageRelationships()],
    ["xl/workbook.xml", workbook()],
    ["xl/_rels/workbook.xml.rels", workbookRelationships()],
    [
      "xl/styles.xml",
      XML_HEAD +
        `<styleSheet xmlns="${SHEET_NS}">` +
        '<numFmts count="2"><numFmt numFmtId="164" formatCode="h:mm:ss"/>' +
        '<numFmt numFmtId="165" formatCode="yyyy\\-mm\\-dd"/></numFmts>' +
        '<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts>' +
        '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>' +
        '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>' +
        '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
        '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' +
        '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>' +
        '<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>' +
        "</cellXfs></styleSheet>",
    ],
    [
      "xl/worksheets/sheet1.xml",
      XML_HEAD +
        `<worksheet xmlns="${SHEET_NS}" xmlns:r="${REL_NS}"><sheetData>${sheetRows}</sheetData></worksheet>`,
    ],
  ];
}

export const FIXTURE_SHEET_ROWS = [
  ["Question", "Option A", "Option B", "Option C", "Correct Answer", "Seconds", "Points"],
  ["Is the earth round?", true, false, null, "A", { time: 45 }, 200],
  ["When is the fixture game?", { date: Date.UTC(2026, 4, 3) }, "Never", null, "A", 20, null],
  [],
  ["Which number is largest?", 3, 7, 1.5, "B", null, 300],
];

export const fixtureXlsx = () => storedZip(workbookParts(FIXTURE_SHEET_ROWS));

// --- Word document ------------------------------------------------------------------------

const WORD_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A paragraph is a text, or { text, style } for one that names a paragraph style (the document
// defines none, which mammoth reports).
const wordParagraph = (paragraph) => {
  const { text, style } = typeof paragraph === "string" ? { text: paragraph } : paragraph;
  const properties = style === undefined ? "" : `<w:pPr><w:pStyle w:val="${style}"/></w:pPr>`;
  return `<w:p>${properties}<w:r><w:t xml:space="preserve">${xmlText(text)}</w:t></w:r></w:p>`;
};

function wordParts(paragraphs) {
  const body = paragraphs.map(wordParagraph).join("");
  return [
    [
      "[Content_Types].xml",
      XML_HEAD +
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
        '<Default Extension="xml" ContentType="application/xml"/>' +
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>' +
        "</Types>",
    ],
    [
      "_rels/.rels",
      XML_HEAD +
        `<Relationships xmlns="${PKG_REL_NS}">` +
        `<Relationship Id="rId1" Type="${REL_NS}/officeDocument" Target="word/document.xml"/>` +
        "</Relationships>",
    ],
    [
      "word/document.xml",
      XML_HEAD + `<w:document xmlns:w="${WORD_NS}"><w:body>${body}</w:body></w:document>`,
    ],
  ];
}

export const wordDocument = (paragraphs) => storedZip(wordParts(paragraphs));

export const FIXTURE_WORD_PARAGRAPHS = [
  "Sunday quiz, round one",
  "1. Which city hosts the Colosseum?",
  "A) Rome",
  "B) Paris",
  "C) Madrid",
  "Answer: A",
  "Time: 20",
  "Points: 200",
  "2. Which colour is a clear daytime sky?",
  "Red",
  "Blue",
  "Green",
  "Gold",
];

export const fixtureDocx = () => wordDocument(FIXTURE_WORD_PARAGRAPHS);

// --- PDF ----------------------------------------------------------------------------------

const PDF_SIZE = 12;
const PDF_LINE = 18;

// Pages of lines; a line is a text, or a list of [text, "bold"?] runs drawn edge to edge.
export async function pdfOfLines(pages) {
  const document = await PDFDocument.create({ updateMetadata: false });
  const regular = await document.embedFont(StandardFonts.Helvetica);
  const bold = await document.embedFont(StandardFonts.HelveticaBold);
  for (const lines of pages) {
    const page = document.addPage([595, 842]);
    lines.forEach((line, i) => {
      let x = 42;
      const y = 790 - i * PDF_LINE;
      for (const [text, weight] of typeof line === "string" ? [[line]] : line) {
        const font = weight === "bold" ? bold : regular;
        page.drawText(text, { x, y, size: PDF_SIZE, font });
        x += font.widthOfTextAtSize(text, PDF_SIZE);
      }
    });
  }
  return Buffer.from(await document.save({ useObjectStreams: false }));
}

export const FIXTURE_PDF_LINES = [
  "1. What is the capital of France?",
  "A) Paris",
  "B) Rome",
  // A change of weight inside a word: pdf.js gives two items with no gap between them.
  [["Ans", "bold"], ["wer: A"]],
  "Points: 150",
  "2. Which planet is known as the red planet?",
  "A) Venus",
  "B) Mars",
];

export const fixturePdf = () => pdfOfLines([FIXTURE_PDF_LINES]);

// --- large files for the benchmark and the worker-free reading check -----------------------

// Parts (name and text) zipped compressed, as a spreadsheet program or word processor does.
export const deflatedOfficeZip = (parts, level = 9) =>
  Buffer.from(
    zipSync(Object.fromEntries(parts.map(([name, text]) => [name, strToU8(text)])), {
      level,
      mtime: new Date(Date.UTC(2026, 0, 1)),
    }),
  );

// A text of exactly `length` characters that says which question and field it belongs to.
const filled = (label, length) => `${label} `.padEnd(length, "lorem ipsum dolor ").slice(0, length);

// `count` questions with every text at its limit (500 for a question, 180 for an option), saved
// compressed as a spreadsheet program does: the sheet part is far over 512 KiB.
export function largeWorkbook(count = 500) {
  const rows = [
    ["Question", "Option A", "Option B", "Option C", "Option D", "Option E", "Option F", "Correct Answer", "Seconds", "Points"],
    ...Array.from({ length: count }, (_, i) => [
      filled(`Question ${i + 1}?`, 500),
      ..."ABCDEF".split("").map((letter) => filled(`${letter}${i + 1}`, 180)),
      "ABCDEF"[i % 6],
      30 + (i % 4) * 15,
      100 * (1 + (i % 5)),
    ]),
  ];
  return deflatedOfficeZip(workbookParts(rows), 6);
}

// A hostile workbook of a few tens of kilobytes: one question cell of `megabytes` MB of text,
// which deflates about a thousandfold. The import must refuse it without unpacking it.
export function inflatingWorkbook(megabytes = 40) {
  const rows = [
    ["Question", "Option A", "Option B", "Correct Answer"],
    ["A".repeat(megabytes * 1024 * 1024), "Yes", "No", "A"],
  ];
  return deflatedOfficeZip(workbookParts(rows));
}

// The same as a Word document: one paragraph of `megabytes` MB of text after a question.
export const inflatingWordDocument = (megabytes = 40) =>
  deflatedOfficeZip(wordParts(["1. Which?", "A".repeat(megabytes * 1024 * 1024)]));

// A long plain Word quiz of `count` numbered questions, saved compressed: its text part unpacks
// to megabytes of XML and holds far more than the 500,000 characters the import keeps.
export function longWordQuiz(count = 12_000) {
  const lines = [];
  for (let n = 1; n <= count; n += 1) {
    lines.push(
      `${n}. Which of these sentences about the reading from chapter ${n} did the speaker quote?`,
      `A) The first sentence of chapter ${n}, read at the opening`,
      `B) The closing sentence of chapter ${n}, read at the end`,
      `Answer: ${n % 2 ? "B" : "A"}`,
    );
  }
  return deflatedOfficeZip(wordParts(lines));
}

// The file followed by `zeros` zero bytes: its directory's end record is then further from the
// end than the format allows, where only a reader that searches the whole file finds it.
export const padded = (bytes, zeros = 70_000) => Buffer.concat([bytes, Buffer.alloc(zeros)]);

// A ZIP archive of `count` empty XML parts (a few seconds' work for 100,000).
export function emptyPartsArchive(count) {
  const empty = new Uint8Array(0);
  const parts = {};
  for (let index = 0; index < count; index += 1) parts[`${index.toString(36)}.xml`] = empty;
  return Buffer.from(zipSync(parts, { level: 0, mtime: new Date(Date.UTC(2026, 0, 1)) }));
}

// `pages` pages of four numbered questions each, labelled choices and an answer line.
export function longPdf(pages = 200) {
  const questionLines = (n) => [
    `${n}. ${filled(`Question ${n}?`, 90)}`,
    `A) ${filled(`Choice A${n}`, 40)}`,
    `B) ${filled(`Choice B${n}`, 40)}`,
    `C) ${filled(`Choice C${n}`, 40)}`,
    `Answer: ${"ABC"[n % 3]}`,
    "",
  ];
  return pdfOfLines(
    Array.from({ length: pages }, (_, page) =>
      [1, 2, 3, 4].flatMap((k) => questionLines(page * 4 + k)),
    ),
  );
}

// --- all ----------------------------------------------------------------------------------

export async function quizImportFixtures() {
  return {
    "quiz-import.csv": fixtureCsv(),
    "quiz-import.xlsx": fixtureXlsx(),
    "quiz-import.docx": fixtureDocx(),
    "quiz-import.pdf": await fixturePdf(),
  };
}

export async function writeQuizImportFixtures(outDir = FIXTURE_DIR) {
  mkdirSync(outDir, { recursive: true });
  for (const [name, bytes] of Object.entries(await quizImportFixtures())) {
    writeFileSync(join(outDir, name), bytes);
  }
}

if (import.meta.url === pathToFileURL(resolve(process.argv[1] ?? "")).href) {
  await writeQuizImportFixtures(process.argv[2] ? resolve(process.argv[2]) : FIXTURE_DIR);
}
