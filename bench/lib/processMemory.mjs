// Memory of the desktop program and its WebKit helpers, from /proc/<pid>/smaps: proportional
// set size (Pss: shared pages split between the processes that map them) per process, where it
// lies by kind of mapping, and the program's own footprint.
//
// Pss moves with whatever else runs: a library page mapped by another program on the machine
// (another WebKit program, say) counts only half here. The footprint counts every page of the
// program once as if nothing else ran: each process's private pages, plus the shared pages of
// each file once across the program's processes.
import fs from "node:fs";

import { processName, processTree, residentKb } from "../../e2e/desktop/harness.mjs";

export const KINDS = ["js/webkit heaps", "malloc", "graphics", "caches", "libraries", "other"];

const MB = 1024; // kB
const ARENA_ALIGN = 64 * MB * 1024; // glibc's per-thread malloc arenas: 64 MB aligned

// The kind of one mapping. Named mappings go by their path; anonymous ones by their flags:
//  - JavaScriptCore's heap, its JIT code and WebKit's allocator (bmalloc/libpas) reserve with
//    MAP_NORESERVE ("nr") or map executable pages;
//  - large accountable ("ac") blocks are malloc's own mmaps of big buffers: in a webview these
//    are mostly software-GL textures, cairo surfaces and decoded images;
//  - the rest, [heap] and glibc's 64 MB-aligned thread arenas, is malloc.
function kindOf({ name, start, size, perms, flags }) {
  if (name === "[heap]") return "malloc";
  if (name === "" || name.startsWith("[anon")) {
    const arena = start % ARENA_ALIGN === 0 && size <= 64 * MB;
    if (!arena && (flags.includes("nr") || perms.includes("x"))) return "js/webkit heaps";
    if (flags.includes("ac") && size >= MB) return "graphics";
    return "malloc";
  }
  if (/^\/dev\/(dri|shm)\/|^\/memfd:|SYSV[0-9a-f]{8}|^\/drm mm object|dmabuf/i.test(name))
    return "graphics";
  if (/fontconfig|\.cache-\d|icon-theme\.cache|gstreamer|\/cache\/|\/fonts\//.test(name))
    return "caches";
  if (/\.so(\.|$)|\/koravent[^/]*$|\/WebKit\w*Process$/.test(name)) return "libraries";
  return "other";
}

const FIELDS = {
  "Rss:": "rss",
  "Pss:": "pss",
  "Private_Clean:": "private",
  "Private_Dirty:": "private",
};

// Every mapping of a process with its sizes in kB; none when the process is gone.
function mappingsOf(pid) {
  let text;
  try {
    text = fs.readFileSync(`/proc/${pid}/smaps`, "utf8");
  } catch {
    return [];
  }
  const mappings = [];
  let mapping = null;
  for (const line of text.split("\n")) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) {
      const start = Number.parseInt(header[1], 16);
      mapping = {
        start,
        size: (Number.parseInt(header[2], 16) - start) / 1024,
        perms: header[3],
        name: header[4].trim(),
        rss: 0,
        pss: 0,
        private: 0,
        flags: [],
      };
      mappings.push(mapping);
      continue;
    }
    if (mapping === null) continue;
    const [field, value] = line.split(/\s+/);
    if (FIELDS[field]) mapping[FIELDS[field]] += Number(value);
    else if (field === "VmFlags:") mapping.flags = line.slice(8).trim().split(" ");
  }
  return mappings;
}

// The program and every helper it started: Pss, VmRSS and the breakdown, per process and summed,
// and the program's footprint.
export function programMemory(pid) {
  const sharedOfFile = new Map();
  let ownKb = 0;
  const processes = processTree(pid).map((p) => {
    const kinds = Object.fromEntries(KINDS.map((kind) => [kind, 0]));
    let pssKb = 0;
    for (const mapping of mappingsOf(p)) {
      kinds[kindOf(mapping)] += mapping.pss;
      pssKb += mapping.pss;
      ownKb += mapping.private;
      const shared = mapping.rss - mapping.private;
      if (shared > 0 && mapping.name.startsWith("/")) {
        const key = `${mapping.name}@${p}`;
        sharedOfFile.set(key, (sharedOfFile.get(key) ?? 0) + shared);
      } else {
        ownKb += shared;
      }
    }
    return { pid: p, name: processName(p), rssKb: residentKb(p), pssKb, kinds };
  });
  // A file's shared pages once: the most any one of the program's processes has of it.
  const onceKb = new Map();
  for (const [key, kb] of sharedOfFile) {
    const file = key.slice(0, key.lastIndexOf("@"));
    onceKb.set(file, Math.max(onceKb.get(file) ?? 0, kb));
  }
  for (const kb of onceKb.values()) ownKb += kb;
  const sumKb = (pick) => processes.reduce((sum, p) => sum + pick(p), 0);
  return {
    processes,
    pssMb: sumKb((p) => p.pssKb) / 1024,
    rssMb: sumKb((p) => p.rssKb) / 1024,
    footprintMb: ownKb / 1024,
    kindsMb: Object.fromEntries(KINDS.map((kind) => [kind, sumKb((p) => p.kinds[kind]) / 1024])),
  };
}
