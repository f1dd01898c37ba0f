#!/usr/bin/env node
// Writes the sample quiz that the program hands out, once, into web/public/: the web build
// serves these files and the native host saves the very same bytes from its embedded copy.
//   koravent-sample-quiz.csv   plain CSV, CR LF line ends, no quoting
//   koravent-sample-quiz.xlsx  one styled sheet, every cell an inline text
// The workbook is an ordinary deflated ZIP with fixed timestamps and a fixed part order, so
// every run gives the same bytes.
// Usage: node scripts/sample-quiz.mjs [outDir]

import { constants, crc32, deflateRawSync } from "node:zlib";
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

export const SAMPLE_HEADER = [
  "Question",
  "Option A",
  "Option B",
  "Option C",
  "Option D",
  "Correct Answer",
  "Seconds",
  "Points",
];

// Question, options A to D, correct letter, points; every question gives 30 seconds.
const QUESTIONS = [
  ["What is the first book of the Bible?", "Exodus", "Genesis", "Matthew", "Psalms", "B", 100],
  ["Who built the ark?", "Moses", "Abraham", "Noah", "David", "C", 100],
  ["Which sea did Moses lead the Israelites across?", "Dead Sea", "Red Sea", "Sea of Galilee", "Mediterranean Sea", "B", 100],
  ["Who defeated Goliath?", "Saul", "David", "Samuel", "Solomon", "B", 100],
  ["Where was Jesus born?", "Nazareth", "Jerusalem", "Bethlehem", "Capernaum", "C", 100],
  ["How many apostles did Jesus choose?", "7", "10", "12", "14", "C", 100],
  ["Who was swallowed by a great fish?", "Jonah", "Elijah", "Isaiah", "Peter", "A", 100],
  ["Who was the first king of Israel?", "David", "Saul", "Solomon", "Samuel", "B", 100],
  ["Which king was known for his wisdom?", "Hezekiah", "David", "Saul", "Solomon", "D", 100],
  ["Who was the mother of Jesus?", "Martha", "Mary", "Elizabeth", "Ruth", "B", 100],
  ["What is the last book of the Bible?", "Jude", "Acts", "Revelation", "Romans", "C", 200],
  ["Who climbed a sycamore tree to see Jesus?", "Bartimaeus", "Zacchaeus", "Nicodemus", "Thomas", "B", 200],
  ["Which city's walls fell after the Israelites marched around them?", "Jericho", "Bethlehem", "Nineveh", "Damascus", "A", 200],
  ["Who was thrown into the lions' den?", "Joseph", "Daniel", "Samson", "Elisha", "B", 200],
  ["Which three men were thrown into the fiery furnace?", "Peter James and John", "Shadrach Meshach and Abednego", "Cain Abel and Seth", "Saul David and Jonathan", "B", 200],
  ["Which verse is commonly known as the shortest verse in the Bible?", "Pray continually", "Jesus wept", "Rejoice always", "God is love", "B", 200],
  ["How many qualities are listed as the fruit of the Spirit in Galatians 5:22\u201323?", "7", "8", "9", "12", "C", 200],
  ["Which apostle was formerly known as Saul?", "Peter", "Paul", "John", "Andrew", "B", 200],
  ["In which river was Jesus baptised?", "Nile", "Euphrates", "Jordan", "Tigris", "C", 200],
  ["Who baptised Jesus?", "Peter", "John the Baptist", "James", "Philip", "B", 200],
  ["For how many pieces of silver did Judas betray Jesus?", "12", "20", "30", "40", "C", 300],
  ["How many days did God create before resting on the seventh day?", "5", "6", "7", "8", "B", 300],
  ["Who was the first woman?", "Sarah", "Mary", "Ruth", "Eve", "D", 300],
  ["In which garden did Adam and Eve live?", "Gethsemane", "Eden", "Golgotha", "Babylon", "B", 300],
  ["How many brothers did Joseph have?", "10", "11", "12", "13", "B", 300],
  ["How many books are in the New Testament?", "24", "27", "39", "66", "B", 300],
  ["What was Jesus' first recorded miracle in the Gospel of John?", "Healing a blind man", "Walking on water", "Turning water into wine", "Feeding five thousand", "C", 300],
  ["How many loaves were used to feed the five thousand?", "2", "5", "7", "12", "B", 300],
  ["How many Psalms are in the Book of Psalms?", "100", "120", "150", "175", "C", 300],
  ["Who interpreted Pharaoh's dreams in Egypt?", "Moses", "Joseph", "Aaron", "Joshua", "B", 300],
];

// The 31 rows as texts: the header, then one row per question.
export function sampleQuizRows() {
  return [
    SAMPLE_HEADER,
    ...QUESTIONS.map(([question, a, b, c, d, answer, points]) => [
      question, a, b, c, d, answer, "30", String(points),
    ]),
  ];
}

export function sampleQuizCsv() {
  return Buffer.from(sampleQuizRows().map((row) => `${row.join(",")}\r\n`).join(""), "utf8");
}

// --- the workbook -------------------------------------------------------------------------

const COLUMN_WIDTHS = [42, 24, 24, 24, 24, 15, 15, 15];
const HEADER_HEIGHT = 28;
const ROW_HEIGHT = 15;
// Cell formats of styles.xml: 1 header, 2 wrapped body text, 3 centred body text.
const HEADER_STYLE = 1;
const WRAPPED_STYLE = 2;
const CENTRED_STYLE = 3;
const CENTRED_FROM_COLUMN = 5; // the answer letter, seconds and points

const xmlText = (text) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const columnName = (index) => String.fromCharCode(65 + index);
const XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";

export function contentTypes() {
  return (
    XML_HEAD +
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
    '<Default Extension="xml" ContentType="application/xml"/>' +
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' +
    '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>' +
    "</Types>"
  );
}

export function packageRelationships() {
  return (
    XML_HEAD +
    `<Relationships xmlns="${PKG_REL_NS}">` +
    `<Relationship Id="rId1" Type="${REL_NS}/officeDocument" Target="xl/workbook.xml"/>` +
    "</Relationships>"
  );
}

export function workbook() {
  return (
    XML_HEAD +
    `<workbook xmlns="${MAIN_NS}" xmlns:r="${REL_NS}">` +
    '<sheets><sheet name="Quiz Questions" sheetId="1" r:id="rId1"/></sheets>' +
    "</workbook>"
  );
}

export function workbookRelationships() {
  return (
    XML_HEAD +
    `<Relationships xmlns="${PKG_REL_NS}">` +
    `<Relationship Id="rId1" Type="${REL_NS}/worksheet" Target="worksheets/sheet1.xml"/>` +
    `<Relationship Id="rId2" Type="${REL_NS}/styles" Target="styles.xml"/>` +
    "</Relationships>"
  );
}

function styles() {
  const lightLine = '<color rgb="FFD6DDD8"/>';
  return (
    XML_HEAD +
    `<styleSheet xmlns="${MAIN_NS}">` +
    '<fonts count="2">' +
    '<font><sz val="10"/><color rgb="FF17211A"/><name val="Arial"/><family val="2"/></font>' +
    '<font><b/><sz val="10"/><color rgb="FFFFFFFF"/><name val="Arial"/><family val="2"/></font>' +
    "</fonts>" +
    '<fills count="3">' +
    '<fill><patternFill patternType="none"/></fill>' +
    '<fill><patternFill patternType="gray125"/></fill>' +
    '<fill><patternFill patternType="solid"><fgColor rgb="FF15803D"/><bgColor indexed="64"/></patternFill></fill>' +
    "</fills>" +
    '<borders count="2">' +
    "<border><left/><right/><top/><bottom/><diagonal/></border>" +
    `<border><left/><right/><top style="thin">${lightLine}</top><bottom style="thin">${lightLine}</bottom><diagonal/></border>` +
    "</borders>" +
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
    '<cellXfs count="4">' +
    '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' +
    '<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1" applyAlignment="1"><alignment horizontal="center" vertical="center"/></xf>' +
    '<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment vertical="center" wrapText="1"/></xf>' +
    '<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment horizontal="center" vertical="center"/></xf>' +
    "</cellXfs>" +
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>' +
    "</styleSheet>"
  );
}

function worksheet(rows) {
  const columns = COLUMN_WIDTHS.map(
    (width, i) => `<col min="${i + 1}" max="${i + 1}" width="${width}" customWidth="1"/>`,
  ).join("");
  const sheetRows = rows
    .map((row, r) => {
      const height = r === 0 ? HEADER_HEIGHT : ROW_HEIGHT;
      const cells = row
        .map((text, c) => {
          const style =
            r === 0 ? HEADER_STYLE : c >= CENTRED_FROM_COLUMN ? CENTRED_STYLE : WRAPPED_STYLE;
          return `<c r="${columnName(c)}${r + 1}" s="${style}" t="inlineStr"><is><t>${xmlText(text)}</t></is></c>`;
        })
        .join("");
      return `<row r="${r + 1}" ht="${height}" customHeight="1">${cells}</row>`;
    })
    .join("");
  const lastCell = `${columnName(COLUMN_WIDTHS.length - 1)}${rows.length}`;
  return (
    XML_HEAD +
    `<worksheet xmlns="${MAIN_NS}" xmlns:r="${REL_NS}">` +
    `<dimension ref="A1:${lastCell}"/>` +
    '<sheetViews><sheetView showGridLines="0" tabSelected="1" workbookViewId="0">' +
    '<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>' +
    '<selection pane="bottomLeft" activeCell="A2" sqref="A2"/>' +
    "</sheetView></sheetViews>" +
    `<sheetFormatPr defaultRowHeight="${ROW_HEIGHT}"/>` +
    `<cols>${columns}</cols>` +
    `<sheetData>${sheetRows}</sheetData>` +
    '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>' +
    "</worksheet>"
  );
}

// 1980-01-01 00:00:00, the earliest DOS time: no build clock leaks into the file.
const DOS_TIME = 0;
const DOS_DATE = (0 << 9) | (1 << 5) | 1;

// A ZIP archive of the entries in the given order, each stored as is or deflated.
function zipArchive(entries, deflate) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of entries) {
    const nameBytes = Buffer.from(name, "utf8");
    const data = Buffer.from(text, "utf8");
    const packed = deflate ? deflateRawSync(data, { level: constants.Z_BEST_COMPRESSION }) : data;
    const method = deflate ? 8 : 0;
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4); // version needed
    local.writeUInt16LE(0, 6); // flags
    local.writeUInt16LE(method, 8);
    local.writeUInt16LE(DOS_TIME, 10);
    local.writeUInt16LE(DOS_DATE, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    local.writeUInt16LE(0, 28);
    locals.push(local, nameBytes, packed);

    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4); // made by
    central.writeUInt16LE(20, 6); // version needed
    central.writeUInt16LE(0, 8);
    central.writeUInt16LE(method, 10);
    central.writeUInt16LE(DOS_TIME, 12);
    central.writeUInt16LE(DOS_DATE, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// A ZIP archive with every entry stored as is (the import test fixtures).
export const storedZip = (entries) => zipArchive(entries, false);

// A ZIP archive with every entry deflated, as spreadsheet programs write them.
export const deflatedZip = (entries) => zipArchive(entries, true);

export function sampleQuizWorkbook() {
  return deflatedZip([
    ["[Content_Types].xml", contentTypes()],
    ["_rels/.rels", packageRelationships()],
    ["xl/workbook.xml", workbook()],
    ["xl/_rels/workbook.xml.rels", workbookRelationships()],
    ["xl/styles.xml", styles()],
    ["xl/worksheets/sheet1.xml", worksheet(sampleQuizRows())],
  ]);
}

export const SAMPLE_DIR = fileURLToPath(new URL("../web/public/", import.meta.url));
export const SAMPLE_CSV_NAME = "koravent-sample-quiz.csv";
export const SAMPLE_XLSX_NAME = "koravent-sample-quiz.xlsx";

export function writeSampleQuiz(outDir = SAMPLE_DIR) {
  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, SAMPLE_CSV_NAME), sampleQuizCsv());
  writeFileSync(join(outDir, SAMPLE_XLSX_NAME), sampleQuizWorkbook());
}

if (import.meta.url === pathToFileURL(resolve(process.argv[1] ?? "")).href) {
  writeSampleQuiz(process.argv[2] ? resolve(process.argv[2]) : SAMPLE_DIR);
}
