// The raw cells of a workbook's first sheet (.xlsx): texts, numbers, booleans and Dates, as the
// file holds them. Each import turns them into its own values.
import { refused, type DocumentRead } from "./documentRefusal";
import { unpackOfficeParts } from "./officeArchive";
import { boundedSheetXml } from "./sheetXmlBounds";

export type SheetCell = string | number | boolean | Date | null;

// Only the XML parts matter to the reader; pictures and other media stay packed.
export const isXmlPart = (name: string): boolean => /\.(xml|rels)$/.test(name);

// Each checked XML part with its long pieces bounded, or null when one cannot be.
function boundedParts(parts: Record<string, Uint8Array>): Record<string, Uint8Array> | null {
  const decoder = new TextDecoder();
  const encoder = new TextEncoder();
  const bounded: Record<string, Uint8Array> = {};
  for (const [name, part] of Object.entries(parts)) {
    const xml = boundedSheetXml(decoder.decode(part));
    if (xml === null) return null;
    bounded[name] = encoder.encode(xml);
  }
  return bounded;
}

// The most XML of one workbook handed to the reader, which holds about 6 times as much in
// memory while it reads. A workbook of 12,000 rows of text and numbers saved by LibreOffice is
// 1.4 MB and unpacks to 9.7 MB, so one near the quiz's 2 MB limit to about 14 MB; sheets of
// numbers pack tighter, up to about 12 times. Twice the largest leaves room for those.
export const WORKBOOK_XML_LIMIT = 32 * 1024 * 1024;

// A workbook whose XML unpacks beyond the bound, holds a tag no spreadsheet writes, or whose
// archive is no real workbook's, is refused before the reader parses any of it.
export async function readSheetCells(bytes: ArrayBuffer): Promise<DocumentRead<SheetCell[][]>> {
  const unpacked = await unpackOfficeParts(new Uint8Array(bytes), {
    kind: "workbook",
    wanted: isXmlPart,
    limit: WORKBOOK_XML_LIMIT,
  });
  if (unpacked.kind !== "unpacked") return refused(unpacked.cause);
  const parts = boundedParts(unpacked.parts);
  if (parts === null) return refused("damaged");
  const [{ readSheet }, { zipSync }] = await Promise.all([
    import("read-excel-file/universal"),
    import("fflate"),
  ]);
  // read-excel-file unzips with fflate's async `unzip`, which hands any compressed part over
  // 512 KiB to a blob: worker; the desktop's policy refuses those. A stored copy of the
  // checked parts has nothing to inflate, so every part is read in place without a worker.
  const workbook = zipSync(parts, { level: 0 }).buffer as ArrayBuffer;
  const rows = (await readSheet(workbook)) as unknown as SheetCell[][];
  return { kind: "read", value: rows };
}
