// The parts of an Office file (.xlsx, .docx: a ZIP archive) that a reader needs, unpacked
// within fixed bounds before any reader library sees them. A file of a few kilobytes can
// declare, or simply inflate to, gigabytes; the libraries would unpack and parse all of it on
// the page. So the directory is checked first (its entries, their count, their declared sizes
// and ratios), then every wanted part is inflated while the bytes are counted, and the file is
// refused, with the cause, as soon as it is plainly no real document. The readers only ever get
// a copy made of the parts checked here: an archive this check cannot read is refused, never
// handed on, since each library's own ZIP reader finds its directory by its own rules.
import type { Inflate as InflateStream, inflateSync as inflateWhole } from "fflate";
import { type DocumentRefusal } from "./documentRefusal";

// The most entries of the archive's directory that are looked at. A Word document has a few
// dozen parts and a workbook a few per sheet; even one with a thousand pictures stays far
// below. Each entry costs the readers time and memory, so a directory of a hundred thousand
// empty parts would hold the page for seconds and hundreds of megabytes.
export const OFFICE_ENTRY_LIMIT = 10_000;

// How many times its packed size a part may unpack to. Text and tables deflate about 4 to 15
// times (Word and spreadsheet XML as LibreOffice and Excel write it), and even one paragraph
// copied fifty thousand times only 257 times: deflate cannot pack a repeat longer than 258
// bytes any tighter. Only runs of a few bytes repeated over and over (a megabyte of one
// letter, a million empty paragraphs) go beyond, up to deflate's 1,032, and no document is
// made of them.
export const OFFICE_RATIO_LIMIT = 400;
// Below this a part is too small for its ratio to matter.
const RATIO_FLOOR = 1024 * 1024;

// Compressed bytes handed to the inflater at a time. Deflate expands one byte to at most 1,032,
// so one step never inflates more than about 1 MiB.
const INFLATE_STEP = 1024;
const DEFLATE_MAX_RATIO = 1032;

// The most a file refused for its ratio is inflated before it is refused.
export const OFFICE_INFLATE_CEILING = RATIO_FLOOR + INFLATE_STEP * DEFLATE_MAX_RATIO;

export type OfficeParts =
  | {
      kind: "unpacked";
      parts: Record<string, Uint8Array>;
      inflatedBytes: number;
    }
  | { kind: "refused"; cause: DocumentRefusal; inflatedBytes: number };

// Which kind of Office file a reader expects, by the folder of its main part.
export type OfficeKind = "word" | "workbook";

// A part that may be cut short as it unpacks (a Word document's text): it is given the bytes
// still allowed, takes what it needs of the part, and says when it needs no more.
export interface PartCut {
  push(chunk: Uint8Array): boolean;
  bytes(): Uint8Array;
  readonly keptBytes: number;
}

export interface OfficeBounds {
  kind: OfficeKind;
  wanted: (name: string) => boolean;
  // The most the kept parts may hold together.
  limit: number;
  // A cut for a part that may be kept in part; parts without one are kept whole or refused.
  cut?: (name: string, budget: number) => PartCut | null;
}

interface ArchiveEntry {
  name: string;
  method: number;
  compressedSize: number;
  declaredSize: number;
  headerOffset: number;
}

// Thrown where the archive does not add up; like any failure of the inflater, it makes the
// archive "damaged".
class Damaged extends Error {}
const damaged = () => new Damaged("invalid zip data");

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

interface Directory {
  count: number;
  at: number;
  size: number;
  // Where the records that close the directory begin: the directory must end just there.
  closedAt: number;
}

// How many entries the directory holds by its end record, where it starts, how long it is.
function directoryOf(data: Uint8Array, end: number): Directory {
  if (end >= 20 && u32(data, end - 20) === 0x07064b50) {
    const zip64End = u64(data, end - 12);
    if (zip64End + 56 <= data.length && u32(data, zip64End) === 0x06064b50) {
      if (u64(data, zip64End + 24) !== u64(data, zip64End + 32)) throw damaged();
      return {
        count: u64(data, zip64End + 32),
        size: u64(data, zip64End + 40),
        at: u64(data, zip64End + 48),
        closedAt: zip64End,
      };
    }
  }
  // The entries on this disk and in all: one disk, so the same count twice.
  if (u16(data, end + 8) !== u16(data, end + 10)) throw damaged();
  return {
    count: u16(data, end + 10),
    size: u32(data, end + 12),
    at: u32(data, end + 16),
    closedAt: end,
  };
}

// The wanted entries of the central directory, and the top folders of all of them. Only the
// wanted become records; the others are stepped over. The directory must hold exactly the
// entries its end record counts and end where that record says.
function directoryEntries(
  data: Uint8Array,
  directory: Directory,
  wanted: (name: string) => boolean,
): { entries: ArchiveEntry[]; folders: Set<string> } {
  const entries: ArchiveEntry[] = [];
  const folders = new Set<string>();
  let at = directory.at;
  for (let index = 0; index < directory.count; index += 1) {
    if (at + 46 > data.length || u32(data, at) !== 0x02014b50) throw damaged();
    const nameLength = u16(data, at + 28);
    const extraLength = u16(data, at + 30);
    const nameStart = at + 46;
    const extraEnd = nameStart + nameLength + extraLength;
    if (extraEnd > data.length) throw damaged();
    const nameBytes = data.subarray(nameStart, nameStart + nameLength);
    const name = (u16(data, at + 8) & 0x800 ? utf8 : latin1).decode(nameBytes);
    folders.add(name.split("/", 1)[0]!);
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
  if (at !== directory.at + directory.size || at !== directory.closedAt) throw damaged();
  return { entries, folders };
}

function entryData(data: Uint8Array, entry: ArchiveEntry): Uint8Array {
  const at = entry.headerOffset;
  if (at + 30 > data.length || u32(data, at) !== 0x04034b50) throw damaged();
  const start = at + 30 + u16(data, at + 26) + u16(data, at + 28);
  if (start + entry.compressedSize > data.length) throw damaged();
  return data.subarray(start, start + entry.compressedSize);
}

type Flate = {
  Inflate: typeof InflateStream;
  inflateSync: typeof inflateWhole;
};

class Refused extends Error {
  constructor(readonly refusal: DocumentRefusal) {
    super(refusal);
  }
}

// Where the unpacked bytes of one part go: kept whole, or through its cut.
interface PartSink {
  push(chunk: Uint8Array): boolean;
  bytes(): Uint8Array;
}

function wholePart(): PartSink {
  const chunks: Uint8Array[] = [];
  return {
    push: (chunk) => chunks.push(chunk) > 0,
    bytes: () => {
      const part = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
      let offset = 0;
      for (const chunk of chunks) {
        part.set(chunk, offset);
        offset += chunk.length;
      }
      return part;
    },
  };
}

// A part that unpacks to more than it declares, or to less when read to its end, does not add
// up; one that unpacks far beyond its packed size is no text.
function checkUnpacked(entry: ArchiveEntry, inflated: number, consumed: number) {
  if (inflated > entry.declaredSize) throw damaged();
  if (inflated > RATIO_FLOOR && inflated > OFFICE_RATIO_LIMIT * Math.max(consumed, 1)) {
    throw new Refused("inflating");
  }
}

// Inflates one deflated part into `sink`, counting into `tally` as the bytes come, until the
// part ends or the sink needs no more. A part too small to matter even at deflate's densest is
// inflated in one go into a buffer of its declared size and one byte more: the streaming
// inflater takes at least 160 KiB for each part, far too dear for each of thousands of tiny
// parts.
function inflateInto(
  flate: Flate,
  entry: ArchiveEntry,
  compressed: Uint8Array,
  sink: PartSink,
  tally: { inflated: number },
): void {
  if (compressed.length * DEFLATE_MAX_RATIO <= RATIO_FLOOR) {
    const whole = flate.inflateSync(compressed, {
      out: new Uint8Array(entry.declaredSize + 1),
    });
    tally.inflated += whole.length;
    if (whole.length !== entry.declaredSize) throw damaged();
    sink.push(whole);
    return;
  }
  let inflated = 0;
  let consumed = 0;
  let wanting = true;
  let ended = false;
  const inflater = new flate.Inflate((chunk, final) => {
    ended = final;
    inflated += chunk.length;
    tally.inflated += chunk.length;
    checkUnpacked(entry, inflated, consumed);
    if (wanting) wanting = sink.push(chunk);
  });
  for (let at = 0; at < compressed.length && wanting; at += INFLATE_STEP) {
    const end = Math.min(at + INFLATE_STEP, compressed.length);
    consumed = end;
    inflater.push(compressed.subarray(at, end), end === compressed.length);
  }
  // Read to its end, a part must have given every byte it declared.
  if (wanting && (!ended || inflated !== entry.declaredSize)) throw damaged();
}

// The wanted parts of the archive, smallest first, so that a cut falls on the largest (a Word
// document's text) and never on the small parts the readers need whole; or why it is refused.
export async function unpackOfficeParts(
  bytes: Uint8Array,
  bounds: OfficeBounds,
): Promise<OfficeParts> {
  const tally = { inflated: 0 };
  const refused = (cause: DocumentRefusal): OfficeParts => ({
    kind: "refused",
    cause,
    inflatedBytes: tally.inflated,
  });
  const end = directoryEnd(bytes);
  if (end < 0) return refused(withoutArchive(bytes));
  try {
    const directory = directoryOf(bytes, end);
    // Refused before a single entry is looked at.
    if (directory.count > OFFICE_ENTRY_LIMIT) return refused("too-many-parts");
    const { entries, folders } = directoryEntries(bytes, directory, bounds.wanted);
    const other = otherKind(bounds.kind, folders);
    if (other !== null) return refused(other);
    entries.sort((a, b) => a.declaredSize - b.declaredSize);
    for (const entry of entries) {
      if (
        entry.declaredSize > RATIO_FLOOR &&
        entry.declaredSize > OFFICE_RATIO_LIMIT * entry.compressedSize
      ) {
        return refused("inflating");
      }
    }
    // Loaded with the readers, on demand.
    const flate = await import("fflate");
    const parts: Record<string, Uint8Array> = {};
    let kept = 0;
    for (const entry of entries) {
      const budget = bounds.limit - kept;
      const cut = bounds.cut?.(entry.name, budget) ?? null;
      if (cut === null && entry.declaredSize > budget) return refused("too-large");
      const sink = cut ?? wholePart();
      const data = entryData(bytes, entry);
      if (entry.method === 0) {
        if (data.length !== entry.declaredSize) throw damaged();
        tally.inflated += data.length;
        sink.push(data.slice());
      } else if (entry.method === 8) {
        inflateInto(flate, entry, data, sink, tally);
      } else {
        throw damaged();
      }
      parts[entry.name] = sink.bytes();
      kept += parts[entry.name]!.length;
    }
    return { kind: "unpacked", parts, inflatedBytes: tally.inflated };
  } catch (error) {
    return refused(error instanceof Refused ? error.refusal : "damaged");
  }
}

// A reader's file whose archive holds the other kind's main folder and not its own.
function otherKind(kind: OfficeKind, folders: Set<string>): DocumentRefusal | null {
  if (kind === "word" && !folders.has("word") && folders.has("xl")) return "is-workbook";
  if (kind === "workbook" && !folders.has("xl") && folders.has("word")) return "is-word-document";
  return null;
}

// Why a file named as an Office file holds no ZIP archive. Word and Excel save a file with a
// password as an encrypted package in a compound file, the container of their older binary
// format too; the package's stream is named in its directory.
const COMPOUND_FILE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];
const ENCRYPTED_PACKAGE = new Uint8Array(
  [..."EncryptedPackage"].flatMap((char) => [char.charCodeAt(0), 0]),
);

function withoutArchive(bytes: Uint8Array): DocumentRefusal {
  if (!COMPOUND_FILE.every((byte, index) => bytes[index] === byte)) return "damaged";
  return holds(bytes, ENCRYPTED_PACKAGE) ? "password-protected" : "older-format";
}

function holds(bytes: Uint8Array, needle: Uint8Array): boolean {
  for (let at = bytes.indexOf(needle[0]!); at >= 0; at = bytes.indexOf(needle[0]!, at + 1)) {
    if (at + needle.length > bytes.length) return false;
    if (needle.every((byte, index) => bytes[at + index] === byte)) return true;
  }
  return false;
}
