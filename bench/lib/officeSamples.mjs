// Office files near the imports' size limits, written the way LibreOffice writes them (the
// paragraph and run properties of its Word export, the shared strings of its workbooks), with
// text of varied words so that they pack as real text does: a Word file near 10 MB of plain
// paragraphs, one near 10 MB whose every few words carry their own font, size, colour and
// weight, and a workbook near 2 MB. Each holds numbered questions the quiz import recognises.
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const webRequire = createRequire(new URL("../../web/package.json", import.meta.url));
const { strToU8, zipSync } = await import(pathToFileURL(webRequire.resolve("fflate")).href);

// A seeded generator (mulberry32): the same files every run.
function words(seed) {
  let state = seed;
  const random = () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const letters = "etaoinshrdlcumwfgypbvkjxqz";
  const vocabulary = Array.from({ length: 3000 }, () => {
    let word = "";
    const length = 2 + Math.floor(random() * 8);
    for (let i = 0; i < length; i += 1) word += letters[Math.floor(random() ** 2 * 26)];
    return word;
  });
  return {
    random,
    take: (count) =>
      Array.from({ length: count }, () => vocabulary[Math.floor(random() * 3000)]).join(" "),
  };
}

const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PKG = "http://schemas.openxmlformats.org/package/2006/relationships";
const OFFICE = "application/vnd.openxmlformats-officedocument";

function zip(parts) {
  return Buffer.from(
    zipSync(
      Object.fromEntries(Object.entries(parts).map(([name, text]) => [name, strToU8(text)])),
      { level: 6, mtime: new Date(Date.UTC(2026, 0, 1)) },
    ),
  );
}

const types = (main, type) =>
  XML +
  '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
  '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
  '<Default Extension="xml" ContentType="application/xml"/>' +
  `<Override PartName="/${main}" ContentType="${OFFICE}.${type}"/></Types>`;
const packageRels = (main) =>
  XML +
  `<Relationships xmlns="${PKG}"><Relationship Id="rId1" Type="${REL}/officeDocument" Target="${main}"/></Relationships>`;

const PARAGRAPH_PROPERTIES =
  '<w:pPr><w:pStyle w:val="TextBody"/><w:bidi w:val="0"/>' +
  '<w:spacing w:lineRule="auto" w:line="276" w:before="0" w:after="140"/><w:jc w:val="left"/><w:rPr></w:rPr></w:pPr>';
const FONTS = ["Arial", "Georgia", "Verdana", "Times New Roman", "Courier New"];
const COLOURS = ["C00000", "0070C0", "00B050", "7030A0", "333333"];

// One paragraph: its text in one plain run, or cut into runs of one to four words each.
function paragraph(text, formatted, random) {
  if (!formatted)
    return `<w:p>${PARAGRAPH_PROPERTIES}<w:r><w:rPr></w:rPr><w:t>${text}</w:t></w:r></w:p>`;
  const pieces = text.split(" ");
  let runs = "";
  for (let at = 0; at < pieces.length;) {
    const count = 1 + Math.floor(random() * 4);
    const font = FONTS[Math.floor(random() * 5)];
    const properties =
      `<w:rFonts w:ascii="${font}" w:hAnsi="${font}"/>` +
      (random() < 0.3 ? "<w:b/>" : "") +
      (random() < 0.3 ? "<w:i/>" : "") +
      `<w:color w:val="${COLOURS[Math.floor(random() * 5)]}"/><w:sz w:val="${18 + 2 * Math.floor(random() * 8)}"/>` +
      (random() < 0.2 ? '<w:u w:val="single"/>' : "");
    runs += `<w:r><w:rPr>${properties}</w:rPr><w:t xml:space="preserve">${pieces.slice(at, at + count).join(" ")} </w:t></w:r>`;
    at += count;
  }
  return `<w:p>${PARAGRAPH_PROPERTIES}${runs}</w:p>`;
}

// A Word file of numbered questions, four paragraphs each, of about `xmlBytes` of XML.
export function wordSample({ formatted, xmlBytes }) {
  const { random, take } = words(formatted ? 2 : 1);
  const body = [];
  let size = 0;
  for (let n = 1; size < xmlBytes; n += 1) {
    for (const line of [
      `${n}. ${take(5 + Math.floor(random() * 40))}?`,
      `A) ${take(2 + Math.floor(random() * 4))}`,
      `B) ${take(2 + Math.floor(random() * 4))}`,
      `Answer: ${n % 2 ? "A" : "B"}`,
    ]) {
      const xml = paragraph(line, formatted, random);
      body.push(xml);
      size += xml.length;
    }
  }
  const documentXml =
    XML +
    `<w:document xmlns:w="${W}" xmlns:r="${REL}"><w:body>${body.join("")}</w:body></w:document>`;
  return {
    bytes: zip({
      "[Content_Types].xml": types("word/document.xml", "wordprocessingml.document.main+xml"),
      "_rels/.rels": packageRels("word/document.xml"),
      "word/document.xml": documentXml,
    }),
    xml: documentXml,
  };
}

// A workbook of `rows` questions with shared strings, as LibreOffice saves one.
export function workbookSample(rows) {
  const { random, take } = words(3);
  const strings = [];
  const index = (text) => strings.push(text) - 1;
  const header = [
    "Question",
    "Option A",
    "Option B",
    "Option C",
    "Option D",
    "Correct Answer",
    "Seconds",
    "Points",
    "Notes",
  ];
  const cell = (ref, text) => `<c r="${ref}" t="s"><v>${index(text)}</v></c>`;
  const number = (ref, value) => `<c r="${ref}" t="n"><v>${value}</v></c>`;
  const sheetRows = [
    `<row r="1" customFormat="false" ht="12.8" hidden="false" customHeight="false" outlineLevel="0" collapsed="false">` +
      header.map((text, c) => cell(`${"ABCDEFGHI"[c]}1`, text)).join("") +
      "</row>",
  ];
  for (let r = 2; r <= rows + 1; r += 1) {
    sheetRows.push(
      `<row r="${r}" customFormat="false" ht="12.8" hidden="false" customHeight="false" outlineLevel="0" collapsed="false">` +
        cell(`A${r}`, `${take(8 + Math.floor(random() * 10))}?`) +
        cell(`B${r}`, take(2)) +
        cell(`C${r}`, take(2)) +
        cell(`D${r}`, take(3)) +
        cell(`E${r}`, take(2)) +
        cell(`F${r}`, "ABCD"[r % 4]) +
        number(`G${r}`, 10 + Math.floor(random() * 50)) +
        number(`H${r}`, 100 * (1 + Math.floor(random() * 5))) +
        number(`I${r}`, (random() * 1000).toFixed(2)) +
        "</row>",
    );
  }
  const MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const sheet =
    XML +
    `<worksheet xmlns="${MAIN}" xmlns:r="${REL}"><sheetData>${sheetRows.join("")}</sheetData></worksheet>`;
  const shared =
    XML +
    `<sst xmlns="${MAIN}" count="${strings.length}" uniqueCount="${strings.length}">` +
    strings.map((text) => `<si><t xml:space="preserve">${text}</t></si>`).join("") +
    "</sst>";
  return {
    bytes: zip({
      "[Content_Types].xml": types("xl/workbook.xml", "spreadsheetml.sheet.main+xml"),
      "_rels/.rels": packageRels("xl/workbook.xml"),
      "xl/workbook.xml":
        XML +
        `<workbook xmlns="${MAIN}" xmlns:r="${REL}"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>`,
      "xl/_rels/workbook.xml.rels":
        XML +
        `<Relationships xmlns="${PKG}"><Relationship Id="rId1" Type="${REL}/worksheet" Target="worksheets/sheet1.xml"/>` +
        `<Relationship Id="rId2" Type="${REL}/sharedStrings" Target="sharedStrings.xml"/></Relationships>`,
      "xl/worksheets/sheet1.xml": sheet,
      "xl/sharedStrings.xml": shared,
    }),
    xml: sheet + shared,
  };
}

// How many bytes of a Word part's XML come before its text passes `limit` characters (not
// blanks), or null when it never does.
export function xmlBeforeText(xml, limit = 500_000) {
  let count = 0;
  let inText = false;
  const pattern = /<(\/?)w:t(?=[\s>/])[^>]*>|<[^>]*>|[^<]+/g;
  for (let match = pattern.exec(xml); match !== null; match = pattern.exec(xml)) {
    const piece = match[0];
    if (piece[0] === "<") {
      if (/^<w:t[\s>]/.test(piece) && !piece.endsWith("/>")) inText = true;
      else if (piece.startsWith("</w:t>")) inText = false;
    } else if (inText) {
      count += piece.replace(/\s/g, "").length;
      if (count > limit) return Buffer.byteLength(xml.slice(0, pattern.lastIndex));
    }
  }
  return null;
}
