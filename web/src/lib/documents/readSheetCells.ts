// The raw cells of a workbook's first sheet (.xlsx): texts, numbers, booleans and Dates, as the
// file holds them. Each import turns them into its own values.
export type SheetCell = string | number | boolean | Date | null;

// Only the XML parts matter to the reader; pictures and other media stay packed.
const isXmlPart = (file: { name: string }) => /\.(xml|rels)$/.test(file.name);

export async function readSheetCells(bytes: ArrayBuffer): Promise<SheetCell[][]> {
  const [{ readSheet }, { unzipSync, zipSync }] = await Promise.all([
    import("read-excel-file/universal"),
    import("fflate"),
  ]);
  // read-excel-file unzips with fflate's async `unzip`, which hands any compressed part over
  // 512 KiB to a blob: worker; the desktop's policy refuses those. A stored copy of the archive
  // has nothing to inflate, so every part is read in place without a worker.
  const parts = unzipSync(new Uint8Array(bytes), { filter: isXmlPart });
  const stored = zipSync(parts, { level: 0 });
  return (await readSheet(stored.buffer as ArrayBuffer)) as unknown as SheetCell[][];
}
