// The parts of an Office file (.xlsx, .docx: a ZIP archive) that a reader needs, unpacked
// within a fixed bound before any reader library sees them. A file of a few kilobytes can
// declare, or simply inflate to, gigabytes; the libraries would unpack and parse all of it on
// the page. So the number of entries and the declared sizes are checked first, then every
// wanted part is inflated while the bytes are counted, and the file is refused as soon as the
// count passes the bound. The readers only ever get a copy made of the parts checked here: an
// archive this check cannot read is refused, never handed on, since each library's own ZIP
// reader finds its directory by its own rules.
import type { Inflate as InflateStream, inflateSync as inflateWhole } from "fflate";

// The most the wanted parts of one file may unpack to. A real running order or quiz is a few
// hundred rows or paragraphs: a 1,000-row workbook with notes unpacks to well under 1 MiB of
// XML, a 50-page Word document to about 1 MiB. 4 MiB is a few times the largest of them, and
// the densest file within it is read in a second or two.
export const OFFICE_UNPACKED_LIMIT = 4 * 1024 * 1024;

// The most entries of the archive's directory that are looked at. A Word document has a few
// dozen parts and a workbook a few per sheet; even one with a thousand pictures stays far
// below. Each entry costs the readers time and memory, so a directory of a hundred thousand
// empty parts would hold the page for seconds and hundreds of megabytes.
export const OFFICE_ENTRY_LIMIT = 10_000;

// Compressed bytes handed to the inflater at a time. Deflate expands one byte to at most 1,032,
// so one step never inflates more than about 1 MiB beyond the bound.
const INFLATE_STEP = 1024;
const DEFLATE_MAX_RATIO = 1032;

// The most that is ever inflated for one file, refused or not.
export const OFFICE_INFLATE_CEILING = OFFICE_UNPACKED_LIMIT + INFLATE_STEP * DEFLATE_MAX_RATIO;

// Why an Office file is refused before any reader sees it: it unpacks beyond the bound (or has
// more entries than any real file), or it is no ZIP archive this check can read (no directory
// where the format puts it, a directory that does not add up, a part it cannot inflate).
export type OfficeRefusal = "too-large" | "unreadable";

export type OfficeParts =
  | { kind: "unpacked"; parts: Record<string, Uint8Array>; inflatedBytes: number }
  | { kind: OfficeRefusal; inflatedBytes: number };

// What a reader gives for an Office file: its value, or why it was refused.
export type OfficeRead<T> = { kind: "read"; value: T } | { kind: OfficeRefusal };

interface ArchiveEntry {
  name: string;
  method: number;
  compressedSize: number;
  declaredSize: number;
  headerOffset: number;
}

// Thrown where the archive does not add up; like any failure of the inflater, it makes the
// archive "unreadable".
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

// Where the end-of-directory record starts, or -1 without one. It ends the file, after at most
// a 65,535-byte comment, so it is looked for only there.
function directoryEnd(data: Uint8Array): number {
  for (let end = data.length - 22; end >= 0 && data.length - end <= 65_558; end -= 1) {
    if (u32(data, end) === 0x06054b50) return end;
  }
  return -1;
}

// How many entries the directory holds, and where its first one starts.
function directoryStart(data: Uint8Array, end: number) {
  if (end >= 20 && u32(data, end - 20) === 0x07064b50) {
    const zip64End = u64(data, end - 12);
    if (zip64End + 56 <= data.length && u32(data, zip64End) === 0x06064b50) {
      return { count: u64(data, zip64End + 32), at: u64(data, zip64End + 48) };
    }
  }
  return { count: u16(data, end + 8), at: u32(data, end + 16) };
}

// The wanted entries of the central directory. Only these become records; the others are
// stepped over.
function wantedEntries(
  data: Uint8Array,
  start: { count: number; at: number },
  wanted: (name: string) => boolean,
): ArchiveEntry[] {
  const entries: ArchiveEntry[] = [];
  let at = start.at;
  for (let index = 0; index < start.count; index += 1) {
    if (at + 46 > data.length || u32(data, at) !== 0x02014b50) throw damaged();
    const nameLength = u16(data, at + 28);
    const extraLength = u16(data, at + 30);
    const nameStart = at + 46;
    const extraEnd = nameStart + nameLength + extraLength;
    if (extraEnd > data.length) throw damaged();
    const nameBytes = data.subarray(nameStart, nameStart + nameLength);
    const name = (u16(data, at + 8) & 0x800 ? utf8 : latin1).decode(nameBytes);
    if (wanted(name)) {
      const entry: ArchiveEntry = {
        name,
        method: u16(data, at + 10),
        compressedSize: u32(data, at + 20),
        declaredSize: u32(data, at + 24),
        headerOffset: u32(data, at + 42),
      };
      zip64Values(data, nameStart + nameLength, extraEnd, entry);
      entries.push(entry);
    }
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

type Flate = { Inflate: typeof InflateStream; inflateSync: typeof inflateWhole };

// Inflates one deflated part, counting into `tally` as the bytes come; stops once `budget` bytes
// are passed. A part too small to pass the budget even at deflate's densest is inflated in one
// go into a buffer of its declared size and one byte more: the streaming inflater takes at
// least 160 KiB for each part, far too dear for each of thousands of tiny parts. A part that
// fills that extra byte unpacks to more than it declares, so the archive does not add up.
function inflateWithin(
  flate: Flate,
  entry: ArchiveEntry,
  compressed: Uint8Array,
  budget: number,
  tally: { inflated: number },
): Uint8Array {
  if (compressed.length * DEFLATE_MAX_RATIO <= budget) {
    const whole = flate.inflateSync(compressed, { out: new Uint8Array(entry.declaredSize + 1) });
    tally.inflated += whole.length;
    if (whole.length > entry.declaredSize) throw damaged();
    return whole;
  }
  const chunks: Uint8Array[] = [];
  let inflated = 0;
  const inflater = new flate.Inflate((chunk) => {
    inflated += chunk.length;
    tally.inflated += chunk.length;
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
  return part;
}

// The wanted parts of the archive; or the refusal when it has more entries than OFFICE_ENTRY_LIMIT,
// or when their declared or actual unpacked sizes pass `limit`; or "unreadable" when the archive
// cannot be read whole.
export async function unpackOfficeParts(
  bytes: Uint8Array,
  wanted: (name: string) => boolean,
  limit = OFFICE_UNPACKED_LIMIT,
): Promise<OfficeParts> {
  const tally = { inflated: 0 };
  const refused = (kind: OfficeRefusal): OfficeParts => ({ kind, inflatedBytes: tally.inflated });
  const end = directoryEnd(bytes);
  if (end < 0) return refused("unreadable");
  const start = directoryStart(bytes, end);
  // Refused before a single entry is looked at.
  if (start.count > OFFICE_ENTRY_LIMIT) return refused("too-large");
  // Loaded with the readers, on demand.
  const flate = await import("fflate");
  try {
    const entries = wantedEntries(bytes, start, wanted);
    const declared = entries.reduce((sum, entry) => sum + entry.declaredSize, 0);
    if (declared > limit) return refused("too-large");
    const parts: Record<string, Uint8Array> = {};
    for (const entry of entries) {
      const data = entryData(bytes, entry);
      if (entry.method === 0) {
        tally.inflated += data.length;
        if (tally.inflated <= limit) parts[entry.name] = data.slice();
      } else if (entry.method === 8) {
        parts[entry.name] = inflateWithin(flate, entry, data, limit - tally.inflated, tally);
      } else {
        throw damaged();
      }
      if (tally.inflated > limit) return refused("too-large");
    }
    return { kind: "unpacked", parts, inflatedBytes: tally.inflated };
  } catch {
    return refused("unreadable");
  }
}
