// The parts of an Office file (.xlsx, .docx: a ZIP archive) that a reader needs, unpacked
// within a fixed bound before any reader library sees them. A file of a few kilobytes can
// declare, or simply inflate to, gigabytes; the libraries would unpack and parse all of it on
// the page. So the declared sizes are checked first, then every wanted part is inflated in
// small steps while the bytes are counted, and the file is refused as soon as the count passes
// the bound.
import type { Inflate as InflateStream } from "fflate";

// The most the wanted parts of one file may unpack to. A real running order or quiz is a few
// hundred rows or paragraphs: a 1,000-row workbook with notes unpacks to well under 1 MiB of
// XML, a 50-page Word document to about 1 MiB. 4 MiB is a few times the largest of them, and
// the densest file within it is read in a second or two.
export const OFFICE_UNPACKED_LIMIT = 4 * 1024 * 1024;

// Compressed bytes handed to the inflater at a time. Deflate expands one byte to at most 1,032,
// so one step never inflates more than about 1 MiB beyond the bound.
const INFLATE_STEP = 1024;
const DEFLATE_MAX_RATIO = 1032;

// The most that is ever inflated for one file, refused or not.
export const OFFICE_INFLATE_CEILING = OFFICE_UNPACKED_LIMIT + INFLATE_STEP * DEFLATE_MAX_RATIO;

export type OfficeParts =
  | { kind: "unpacked"; parts: Record<string, Uint8Array>; inflatedBytes: number }
  | { kind: "too-large"; inflatedBytes: number }
  // Not a ZIP archive at all: no reader can unpack anything from it, so the reader library
  // may look at it and refuse it in its own words.
  | { kind: "not-an-archive" };

// What a reader gives for an Office file: its value, or the refusal for the size.
export type OfficeRead<T> = { tooLarge: false; value: T } | { tooLarge: true };

interface ArchiveEntry {
  name: string;
  method: number;
  compressedSize: number;
  declaredSize: number;
  headerOffset: number;
}

// The texts of the ZIP library the readers use, so a damaged file reads the same as before.
const damaged = () => new Error("invalid zip data");

const u16 = (data: Uint8Array, at: number) => data[at]! | (data[at + 1]! << 8);
const u32 = (data: Uint8Array, at: number) =>
  (data[at]! | (data[at + 1]! << 8) | (data[at + 2]! << 16) | (data[at + 3]! << 24)) >>> 0;
const u64 = (data: Uint8Array, at: number) => u32(data, at) + u32(data, at + 4) * 2 ** 32;

const FULL_32 = 0xffffffff;
const latin1 = new TextDecoder("latin1");
const utf8 = new TextDecoder();

// Sizes and offset that overflow 32 bits sit in the entry's ZIP64 extra field, in this order.
function zip64Values(data: Uint8Array, from: number, to: number, entry: ArchiveEntry) {
  for (let at = from; at + 4 <= to;) {
    const id = u16(data, at);
    const length = u16(data, at + 2);
    if (id === 1) {
      let field = at + 4;
      const next = () => {
        if (field + 8 > at + 4 + length) throw damaged();
        const value = u64(data, field);
        field += 8;
        return value;
      };
      if (entry.declaredSize === FULL_32) entry.declaredSize = next();
      if (entry.compressedSize === FULL_32) entry.compressedSize = next();
      if (entry.headerOffset === FULL_32) entry.headerOffset = next();
      return;
    }
    at += 4 + length;
  }
}

// Where the end-of-directory record starts, or -1 without one.
function directoryEnd(data: Uint8Array): number {
  for (let end = data.length - 22; end >= 0 && data.length - end <= 65_558; end -= 1) {
    if (u32(data, end) === 0x06054b50) return end;
  }
  return -1;
}

// The entries of the central directory, read the way the ZIP library reads them.
function archiveEntries(data: Uint8Array, end: number): ArchiveEntry[] {
  let count = u16(data, end + 8);
  let at = u32(data, end + 16);
  if (end >= 20 && u32(data, end - 20) === 0x07064b50) {
    const zip64End = u64(data, end - 12);
    if (zip64End + 56 <= data.length && u32(data, zip64End) === 0x06064b50) {
      count = u64(data, zip64End + 32);
      at = u64(data, zip64End + 48);
    }
  }
  const entries: ArchiveEntry[] = [];
  for (let index = 0; index < count; index += 1) {
    if (at + 46 > data.length || u32(data, at) !== 0x02014b50) throw damaged();
    const nameLength = u16(data, at + 28);
    const extraLength = u16(data, at + 30);
    const nameStart = at + 46;
    const extraEnd = nameStart + nameLength + extraLength;
    if (extraEnd > data.length) throw damaged();
    const nameBytes = data.subarray(nameStart, nameStart + nameLength);
    const entry: ArchiveEntry = {
      name: (u16(data, at + 8) & 0x800 ? utf8 : latin1).decode(nameBytes),
      method: u16(data, at + 10),
      compressedSize: u32(data, at + 20),
      declaredSize: u32(data, at + 24),
      headerOffset: u32(data, at + 42),
    };
    zip64Values(data, nameStart + nameLength, extraEnd, entry);
    entries.push(entry);
    at = extraEnd + u16(data, at + 32);
  }
  return entries;
}

function entryData(data: Uint8Array, entry: ArchiveEntry): Uint8Array {
  const at = entry.headerOffset;
  if (at + 30 > data.length || u32(data, at) !== 0x04034b50) throw damaged();
  const start = at + 30 + u16(data, at + 26) + u16(data, at + 28);
  if (start + entry.compressedSize > data.length) throw damaged();
  return data.subarray(start, start + entry.compressedSize);
}

// Inflates one deflated part in small steps; stops once `budget` bytes are passed.
function inflateWithin(Inflate: typeof InflateStream, compressed: Uint8Array, budget: number) {
  const chunks: Uint8Array[] = [];
  let inflated = 0;
  const inflater = new Inflate((chunk) => {
    inflated += chunk.length;
    if (inflated <= budget) chunks.push(chunk);
  });
  for (let at = 0; at < compressed.length && inflated <= budget; at += INFLATE_STEP) {
    const end = Math.min(at + INFLATE_STEP, compressed.length);
    inflater.push(compressed.subarray(at, end), end === compressed.length);
  }
  const part = new Uint8Array(Math.min(inflated, budget));
  let offset = 0;
  for (const chunk of chunks) {
    part.set(chunk, offset);
    offset += chunk.length;
  }
  return { part, inflated };
}

// The wanted parts of the archive, or the refusal when their declared or actual unpacked sizes
// pass `limit`. A damaged archive throws the ZIP library's own text.
export async function unpackOfficeParts(
  bytes: Uint8Array,
  wanted: (name: string) => boolean,
  limit = OFFICE_UNPACKED_LIMIT,
): Promise<OfficeParts> {
  const end = directoryEnd(bytes);
  if (end < 0) return { kind: "not-an-archive" };
  const entries = archiveEntries(bytes, end).filter((entry) => wanted(entry.name));
  const declared = entries.reduce((sum, entry) => sum + entry.declaredSize, 0);
  if (declared > limit) return { kind: "too-large", inflatedBytes: 0 };
  // Loaded with the readers, on demand.
  const { Inflate } = await import("fflate");

  const parts: Record<string, Uint8Array> = {};
  let total = 0;
  for (const entry of entries) {
    const data = entryData(bytes, entry);
    if (entry.method === 0) {
      total += data.length;
      if (total > limit) return { kind: "too-large", inflatedBytes: total };
      parts[entry.name] = data.slice();
    } else if (entry.method === 8) {
      const { part, inflated } = inflateWithin(Inflate, data, limit - total);
      total += inflated;
      if (total > limit) return { kind: "too-large", inflatedBytes: total };
      parts[entry.name] = part;
    } else {
      throw new Error(`unknown compression type ${entry.method}`);
    }
  }
  return { kind: "unpacked", parts, inflatedBytes: total };
}
