// Test support: Office files built by the test itself, so no large or hostile file is
// committed. A part can be made to declare an unpacked size that it does not have.
import { strToU8, zipSync } from "fflate";

type Parts = Record<string, string | Uint8Array>;

const view = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.length);

// Where the central directory's record of `name` starts.
function centralRecord(data: DataView, archive: Uint8Array, name: string): number {
  const end = archive.length - 22;
  const count = data.getUint16(end + 10, true);
  let at = data.getUint32(end + 16, true);
  for (let index = 0; index < count; index += 1) {
    const nameLength = data.getUint16(at + 28, true);
    if (new TextDecoder().decode(archive.subarray(at + 46, at + 46 + nameLength)) === name) {
      return at;
    }
    at += 46 + nameLength + data.getUint16(at + 30, true) + data.getUint16(at + 32, true);
  }
  throw new Error(`no part ${name}`);
}

// A copy of the archive in which `name` declares `size` as its unpacked size, in the central
// directory and in the part's local header.
export function declaringSize(archive: Uint8Array, name: string, size: number): Uint8Array {
  const copy = archive.slice();
  const data = view(copy);
  const at = centralRecord(data, copy, name);
  data.setUint32(at + 24, size, true);
  data.setUint32(data.getUint32(at + 42, true) + 22, size, true);
  return copy;
}

// A copy of the archive in which the central record of `name` holds `value` in its 2- or
// 4-byte field at `offset` (10 the method, 20 the packed size, 24 the unpacked size).
export function withCentralField(
  archive: Uint8Array,
  name: string,
  offset: number,
  value: number,
): Uint8Array {
  const copy = archive.slice();
  const data = view(copy);
  const at = centralRecord(data, copy, name);
  if (offset < 20) data.setUint16(at + offset, value, true);
  else data.setUint32(at + offset, value, true);
  return copy;
}

// A copy of the archive whose end record counts `count` entries (on its disk and in all),
// whatever its directory holds.
export function withEndRecordCount(archive: Uint8Array, count: number): Uint8Array {
  const copy = archive.slice();
  const data = view(copy);
  data.setUint16(copy.length - 22 + 8, count, true);
  data.setUint16(copy.length - 22 + 10, count, true);
  return copy;
}

// The start of a compound file, the container of Word's and Excel's older binary format and of
// a file saved with a password: its signature, then, for a protected one, the encrypted
// package's stream named in UTF-16 as in its directory.
export function compoundFile(protectedPackage: boolean): Uint8Array {
  const bytes = new Uint8Array(4096);
  bytes.set([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]);
  const name = protectedPackage ? "EncryptedPackage" : "WordDocument";
  [...name].forEach((char, index) => (bytes[1024 + index * 2] = char.charCodeAt(0)));
  return bytes;
}

// The archive followed by `zeros` zero bytes: a ZIP reader that looks for the directory's end
// only where the format allows a comment finds none, one that searches the whole file does.
export function padded(archive: Uint8Array, zeros: number): Uint8Array {
  const copy = new Uint8Array(archive.length + zeros);
  copy.set(archive);
  return copy;
}

// An archive of `count` empty deflated XML parts with names as short as can be, written here
// rather than by the ZIP library, which takes seconds for a hundred thousand entries. Past
// 65,535 entries the count is in the ZIP64 record, as every ZIP writer puts it.
export function emptyPartsArchive(count: number): Uint8Array {
  const names = Array.from({ length: count }, (_, index) => strToU8(`${index.toString(36)}.xml`));
  const nameBytes = names.reduce((sum, name) => sum + name.length, 0);
  const EMPTY_DEFLATE = [0x03, 0x00];
  const localsSize = count * (30 + EMPTY_DEFLATE.length) + nameBytes;
  const directorySize = count * 46 + nameBytes;
  const zip64 = count > 0xffff;
  const bytes = new Uint8Array(localsSize + directorySize + (zip64 ? 56 + 20 : 0) + 22);
  const data = view(bytes);
  let local = 0;
  let central = localsSize;
  names.forEach((name) => {
    for (const [at, signature] of [
      [local, 0x04034b50],
      [central, 0x02014b50],
    ] as const) {
      data.setUint32(at, signature, true);
      // The central record has the writer's version first; every field after it sits 2 further.
      const shift = signature === 0x02014b50 ? 2 : 0;
      data.setUint16(at + 4 + shift, 20, true);
      data.setUint16(at + 8 + shift, 8, true);
      data.setUint32(at + 18 + shift, EMPTY_DEFLATE.length, true);
      data.setUint16(at + 26 + shift, name.length, true);
    }
    data.setUint32(central + 42, local, true);
    bytes.set(name, local + 30);
    bytes.set(EMPTY_DEFLATE, local + 30 + name.length);
    bytes.set(name, central + 46);
    local += 30 + name.length + EMPTY_DEFLATE.length;
    central += 46 + name.length;
  });
  let end = central;
  if (zip64) {
    data.setUint32(end, 0x06064b50, true);
    data.setBigUint64(end + 4, 44n, true);
    data.setBigUint64(end + 24, BigInt(count), true);
    data.setBigUint64(end + 32, BigInt(count), true);
    data.setBigUint64(end + 40, BigInt(directorySize), true);
    data.setBigUint64(end + 48, BigInt(localsSize), true);
    data.setUint32(end + 56, 0x07064b50, true);
    data.setBigUint64(end + 64, BigInt(end), true);
    data.setUint32(end + 72, 1, true);
    end += 76;
  }
  data.setUint32(end, 0x06054b50, true);
  data.setUint16(end + 8, Math.min(count, 0xffff), true);
  data.setUint16(end + 10, Math.min(count, 0xffff), true);
  data.setUint32(end + 12, directorySize, true);
  data.setUint32(end + 16, localsSize, true);
  return bytes;
}

export function officeZip(parts: Parts): Uint8Array {
  return zipSync(
    Object.fromEntries(
      Object.entries(parts).map(([name, body]) => [
        name,
        typeof body === "string" ? strToU8(body) : body,
      ]),
    ),
    { level: 9, mtime: new Date(Date.UTC(2026, 0, 1)) },
  );
}

const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PKG = "http://schemas.openxmlformats.org/package/2006/relationships";
const escape = (text: string) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const OFFICE = "application/vnd.openxmlformats-officedocument";

// The package parts every Office file carries: its content types and its main part's link.
function packageParts(overrides: [part: string, type: string][]): Parts {
  return {
    "[Content_Types].xml":
      XML +
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Default Extension="xml" ContentType="application/xml"/>' +
      overrides
        .map(([part, type]) => `<Override PartName="/${part}" ContentType="${OFFICE}.${type}"/>`)
        .join("") +
      "</Types>",
    "_rels/.rels":
      XML +
      `<Relationships xmlns="${PKG}"><Relationship Id="rId1" Type="${REL}/officeDocument" Target="${overrides[0]![0]}"/></Relationships>`,
  };
}

// A workbook of one sheet whose rows hold inline text cells.
export function workbookParts(rows: string[][]): Parts {
  const cells = (row: string[], r: number) =>
    row
      .map(
        (text, c) =>
          `<c r="${String.fromCharCode(65 + c)}${r + 1}" t="inlineStr"><is><t>${escape(text)}</t></is></c>`,
      )
      .join("");
  return {
    ...packageParts([
      ["xl/workbook.xml", "spreadsheetml.sheet.main+xml"],
      ["xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"],
    ]),
    "xl/workbook.xml":
      XML +
      `<workbook xmlns="${MAIN}" xmlns:r="${REL}"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>`,
    "xl/_rels/workbook.xml.rels":
      XML +
      `<Relationships xmlns="${PKG}"><Relationship Id="rId1" Type="${REL}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>`,
    "xl/worksheets/sheet1.xml":
      XML +
      `<worksheet xmlns="${MAIN}"><sheetData>` +
      rows.map((row, r) => `<row r="${r + 1}">${cells(row, r)}</row>`).join("") +
      "</sheetData></worksheet>",
  };
}

const plainParagraph = (line: string) => `<w:p><w:r><w:t>${escape(line)}</w:t></w:r></w:p>`;

// A paragraph as Word writes one: revision marks, spacing, and the run's font and size.
export const wordParagraph = (line: string, index = 0): string => {
  const rsid = (index * 2_654_435_761).toString(16).slice(-8).toUpperCase().padStart(8, "0");
  return (
    `<w:p w:rsidR="${rsid}" w:rsidRDefault="${rsid}" w:rsidP="00C41E6B">` +
    '<w:pPr><w:spacing w:after="120" w:line="259" w:lineRule="auto"/></w:pPr>' +
    `<w:r w:rsidRPr="${rsid}"><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>` +
    `<w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr><w:t xml:space="preserve">${escape(line)}</w:t></w:r></w:p>`
  );
};

// A Word document whose paragraphs are the given lines, each a bare paragraph or, with
// `paragraph`, written another way.
export function wordParts(
  lines: string[],
  paragraph: (line: string, index: number) => string = plainParagraph,
): Parts {
  const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  return {
    ...packageParts([["word/document.xml", "wordprocessingml.document.main+xml"]]),
    "word/document.xml":
      XML +
      `<w:document xmlns:w="${W}"><w:body>` +
      lines.map(paragraph).join("") +
      "</w:body></w:document>",
  };
}
