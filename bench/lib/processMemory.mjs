// Memory of the desktop program and its WebKit helpers, from /proc: proportional set size (Pss,
// shared pages split between the processes that map them) per process, and where it lies by
// kind of mapping.
import fs from "node:fs";

import { processName, processTree, proportionalKb, residentKb } from "../../e2e/desktop/harness.mjs";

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

// Reads /proc/<pid>/smaps and sums Pss by kind, in kB.
export function pssByKind(pid) {
  const totals = Object.fromEntries(KINDS.map((kind) => [kind, 0]));
  let text;
  try {
    text = fs.readFileSync(`/proc/${pid}/smaps`, "utf8");
  } catch {
    return totals;
  }
  let mapping = null;
  const close = () => {
    if (mapping) totals[kindOf(mapping)] += mapping.pss;
  };
  for (const line of text.split("\n")) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) {
      close();
      const start = Number.parseInt(header[1], 16);
      mapping = {
        start,
        size: (Number.parseInt(header[2], 16) - start) / 1024,
        perms: header[3],
        name: header[4].trim(),
        pss: 0,
        flags: "",
      };
    } else if (mapping && line.startsWith("Pss:")) {
      mapping.pss = Number(/(\d+)/.exec(line)[1]);
    } else if (mapping && line.startsWith("VmFlags:")) {
      mapping.flags = line.slice(8).trim().split(" ");
    }
  }
  close();
  return totals;
}

// Pages no other process shares (Private_Clean + Private_Dirty), in kB: unlike Pss, this does
// not move when other programs on the machine map the same libraries.
function privateKb(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return [...rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)].reduce(
      (sum, match) => sum + Number(match[1]),
      0,
    );
  } catch {
    return 0;
  }
}

// The program and every helper it started: Pss, VmRSS and the breakdown, per process and summed.
export function programMemory(pid) {
  const processes = processTree(pid).map((p) => {
    const name = processName(p);
    return {
      pid: p,
      name,
      rssKb: residentKb(p),
      pssKb: proportionalKb(p),
      privateKb: privateKb(p),
      kinds: pssByKind(p),
    };
  });
  const sumKb = (pick) => processes.reduce((sum, p) => sum + pick(p), 0);
  return {
    processes,
    pssMb: sumKb((p) => p.pssKb) / 1024,
    rssMb: sumKb((p) => p.rssKb) / 1024,
    privateMb: sumKb((p) => p.privateKb) / 1024,
    kindsMb: Object.fromEntries(KINDS.map((kind) => [kind, sumKb((p) => p.kinds[kind]) / 1024])),
  };
}
