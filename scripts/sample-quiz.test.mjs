import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import {
  SAMPLE_CSV_NAME,
  SAMPLE_DIR,
  SAMPLE_XLSX_NAME,
  sampleQuizCsv,
  sampleQuizRows,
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

test("read-excel-file reads the workbook back as the same 31 rows on one named sheet", async () => {
  const sheets = await readExcelFile(sampleQuizWorkbook());
  assert.equal(sheets.length, 1);
  assert.equal(sheets[0].sheet, "Quiz Questions");
  assert.deepEqual(sheets[0].data, sampleQuizRows());
  assert.equal(sheets[0].data.length, 31);
});

test("the workbook carries the sheet's look: frozen header, widths, heights, colours, font", () => {
  const xml = sampleQuizWorkbook().toString("latin1");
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
