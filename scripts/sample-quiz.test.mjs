import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { test } from "node:test";
import { inflateRawSync } from "node:zlib";
import { pathToFileURL } from "node:url";

import {
  SAMPLE_CSV_NAME,
  SAMPLE_DIR,
  SAMPLE_XLSX_NAME,
  sampleQuizCsv,
  sampleQuizWorkbook,
} from "./sample-quiz.mjs";

// The same reader the quiz import uses, from the web interface's own packages.
const webRequire = createRequire(new URL("../web/package.json", import.meta.url));
const { default: readExcelFile } = await import(
  pathToFileURL(webRequire.resolve("read-excel-file/node")).href
);

const committed = (name) => readFileSync(join(SAMPLE_DIR, name));

test("the committed sample files are exactly what the generator writes", () => {
  assert.ok(committed(SAMPLE_CSV_NAME).equals(sampleQuizCsv()));
  assert.ok(committed(SAMPLE_XLSX_NAME).equals(sampleQuizWorkbook()));
  // Twice in a row: nothing of the clock or the machine gets in.
  assert.ok(sampleQuizWorkbook().equals(sampleQuizWorkbook()));
});

test("the CSV sample has its exact bytes and form", () => {
  const csv = sampleQuizCsv();
  assert.equal(csv.length, 2524);
  assert.equal(
    createHash("sha256").update(csv).digest("hex"),
    "e188ee54a89e034b4337d1711ea4d5aa65618032b3191d9c4655ac9dc5723ac2",
  );
  const text = csv.toString("utf8");
  assert.ok(!text.startsWith("\uFEFF"));
  assert.ok(text.endsWith("\r\n"));
  const lines = text.slice(0, -2).split("\r\n");
  assert.equal(lines.length, 31);
  assert.equal(
    lines[0],
    "Question,Option A,Option B,Option C,Option D,Correct Answer,Seconds,Points",
  );
  for (const line of lines) {
    assert.equal(line.split(",").length, 8, line);
    assert.ok(!line.includes('"') && !line.includes("\n"), line);
  }
  assert.ok(lines[17].includes("Galatians 5:22\u201323"));
  assert.equal(lines.slice(1).filter((line) => line.split(",")[6] !== "30").length, 0);
});

// The parts of a ZIP archive by name, inflated: read from the central directory.
function zipParts(archive) {
  const end = archive.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const parts = new Map();
  let at = archive.readUInt32LE(end + 16);
  for (let i = 0; i < archive.readUInt16LE(end + 10); i += 1) {
    const method = archive.readUInt16LE(at + 10);
    const packedSize = archive.readUInt32LE(at + 20);
    const nameLength = archive.readUInt16LE(at + 28);
    const name = archive.toString("utf8", at + 46, at + 46 + nameLength);
    const local = archive.readUInt32LE(at + 42);
    const start = local + 30 + archive.readUInt16LE(local + 26) + archive.readUInt16LE(local + 28);
    const packed = archive.subarray(start, start + packedSize);
    parts.set(name, {
      method,
      packedSize,
      size: archive.readUInt32LE(at + 24),
      data: method === 8 ? inflateRawSync(packed) : packed,
    });
    at += 46 + nameLength + archive.readUInt16LE(at + 30) + archive.readUInt16LE(at + 32);
  }
  return parts;
}

test("read-excel-file reads the workbook back as the rows of the CSV sample on one named sheet", async () => {
  const sheets = await readExcelFile(sampleQuizWorkbook());
  assert.equal(sheets.length, 1);
  assert.equal(sheets[0].sheet, "Quiz Questions");
  const csvRows = sampleQuizCsv()
    .toString("utf8")
    .slice(0, -2)
    .split("\r\n")
    .map((line) => line.split(","));
  assert.deepEqual(sheets[0].data, csvRows);
  assert.equal(sheets[0].data.length, 31);
});

test("the workbook is an ordinary deflated XLSX, well under its stored size", () => {
  const workbook = sampleQuizWorkbook();
  const parts = zipParts(workbook);
  assert.deepEqual(
    [...parts.keys()],
    [
      "[Content_Types].xml",
      "_rels/.rels",
      "xl/workbook.xml",
      "xl/_rels/workbook.xml.rels",
      "xl/styles.xml",
      "xl/worksheets/sheet1.xml",
    ],
  );
  for (const [name, part] of parts) {
    assert.equal(part.method, 8, name);
    assert.equal(part.data.length, part.size, name);
  }
  const unpacked = [...parts.values()].reduce((sum, part) => sum + part.size, 0);
  assert.ok(workbook.length < unpacked / 3, `${workbook.length} of ${unpacked}`);
  assert.ok(workbook.length < 6146, `${workbook.length} bytes`);
});

test("the workbook carries the sheet's look: frozen header, widths, heights, colours, font", () => {
  const xml = [...zipParts(sampleQuizWorkbook()).values()]
    .map((part) => part.data.toString("utf8"))
    .join("\n");
  for (const piece of [
    'showGridLines="0"',
    '<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>',
    '<row r="1" ht="28" customHeight="1">',
    '<row r="31" ht="15" customHeight="1">',
    '<col min="1" max="1" width="42" customWidth="1"/>',
    '<col min="5" max="5" width="24" customWidth="1"/>',
    '<col min="8" max="8" width="15" customWidth="1"/>',
    '<fgColor rgb="FF15803D"/>',
    '<font><b/><sz val="10"/><color rgb="FFFFFFFF"/><name val="Arial"/>',
    '<font><sz val="10"/><color rgb="FF17211A"/><name val="Arial"/>',
    '<c r="F2" s="3" t="inlineStr"><is><t>B</t></is></c>',
    '<c r="H31" s="3" t="inlineStr"><is><t>300</t></is></c>',
    '<c r="A2" s="2" t="inlineStr">',
  ]) {
    assert.ok(xml.includes(piece), piece);
  }
  // Numbers stay texts: no plain value cell anywhere.
  assert.ok(!xml.includes("<v>"));
});
