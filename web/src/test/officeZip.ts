// Test support: Office files built by the test itself, so no large or hostile file is
// committed. A part can be made to declare an unpacked size that it does not have.
import { strToU8, zipSync } from "fflate";

type Parts = Record<string, string | Uint8Array>;

const view = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.length);

// A copy of the archive in which `name` declares `size` as its unpacked size, in the central
// directory and in the part's local header.
export function declaringSize(archive: Uint8Array, name: string, size: number): Uint8Array {
  const copy = archive.slice();
  const data = view(copy);
  const end = copy.length - 22;
  const count = data.getUint16(end + 10, true);
  let at = data.getUint32(end + 16, true);
  for (let index = 0; index < count; index += 1) {
    const nameLength = data.getUint16(at + 28, true);
    const entryName = new TextDecoder().decode(copy.subarray(at + 46, at + 46 + nameLength));
    if (entryName === name) {
      data.setUint32(at + 24, size, true);
      data.setUint32(data.getUint32(at + 42, true) + 22, size, true);
      return copy;
    }
    at += 46 + nameLength + data.getUint16(at + 30, true) + data.getUint16(at + 32, true);
  }
  throw new Error(`no part ${name}`);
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

// A Word document whose paragraphs are the given lines.
export function wordParts(lines: string[]): Parts {
  const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  return {
    ...packageParts([["word/document.xml", "wordprocessingml.document.main+xml"]]),
    "word/document.xml":
      XML +
      `<w:document xmlns:w="${W}"><w:body>` +
      lines.map((line) => `<w:p><w:r><w:t>${escape(line)}</w:t></w:r></w:p>`).join("") +
      "</w:body></w:document>",
  };
}
