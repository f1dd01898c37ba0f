// What importing an Office file near the limits costs the desktop's web process: a Word file
// near 10 MB of plain paragraphs, one near 10 MB of heavily formatted runs, a workbook near
// 2 MB (all from bench/lib/officeSamples.mjs), and two small files that are no real document
// (a workbook whose one cell unpacks to 40 MB, a Word file of 10,001 empty parts), each through
// the quiz page's file field of a freshly started program under Xvfb.
// Figures per file: its size, its text part's XML and how much of it comes before 500,000
// characters of text, the time until the confirmation (or the refusal) shows, and the web
// process's resident memory before the read and at its peak (VmHWM). Prints figures; never
// passes or fails. Needs KORAVENT_BIN.
import {
  createProfile,
  launch,
  processName,
  processTree,
  residentKb,
  startDisplay,
  waitForShell,
  waitFor,
} from "../e2e/desktop/harness.mjs";
import { emptyPartsArchive, inflatingWorkbook } from "../scripts/quiz-import-fixtures.mjs";
import { wordSample, workbookSample, xmlBeforeText } from "./lib/officeSamples.mjs";
import { aimNote, fixed } from "./lib/stats.mjs";

const MB = 1024 * 1024;
const plain = wordSample({ formatted: false, xmlBytes: 80e6 });
const formatted = wordSample({ formatted: true, xmlBytes: 140e6 });
const workbook = workbookSample(16_000);
const CASES = [
  { label: "10 MB Word, plain", name: "plain.docx", ...plain, aim: "peak under 500 MB" },
  {
    label: "10 MB Word, formatted runs",
    name: "formatted.docx",
    ...formatted,
    aim: "peak under 1 GB",
  },
  { label: "2 MB workbook", name: "deck.xlsx", ...workbook, aim: "peak under 500 MB" },
  {
    label: "40 MB-cell workbook",
    name: "hostile.xlsx",
    bytes: inflatingWorkbook(40),
    aim: "refused, +10 MB at most",
  },
  {
    label: "10,001-part Word",
    name: "parts.docx",
    bytes: emptyPartsArchive(10_001),
    aim: "refused, +10 MB at most",
  },
];

// The page's file, sent over in pieces (the driver's messages stay small), then handed to the
// field; answers what the page shows and how long it took.
const RECEIVE = `
  const [piece, first] = arguments;
  if (first) window.__pieces = [];
  window.__pieces.push(Uint8Array.from(atob(piece), (char) => char.charCodeAt(0)));
  return window.__pieces.length;`;
const CHOOSE = `
  const [name] = arguments;
  const done = arguments[arguments.length - 1];
  const input = document.querySelector('input[aria-label="Question file"]');
  const transfer = new DataTransfer();
  transfer.items.add(new File(window.__pieces, name));
  window.__pieces = [];
  const from = performance.now();
  input.files = transfer.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
  const deadline = Date.now() + 120000;
  const look = () => {
    const dialog = document.querySelector('[role="dialog"] h2');
    const alert = document.querySelector('[role="alert"]');
    const elapsed = performance.now() - from;
    if (dialog) done({ shown: dialog.textContent, elapsed });
    else if (alert) done({ shown: alert.textContent, elapsed });
    else if (Date.now() > deadline) done({ shown: "nothing shown", elapsed });
    else setTimeout(look, 20);
  };
  look();`;

const webProcess = (app) =>
  processTree(app.pid).find((pid) => processName(pid) === "WebKitWebProces");

const display = await startDisplay();
const profile = createProfile();
try {
  for (const sample of CASES) {
    const app = await launch(display, profile);
    try {
      await waitForShell(app);
      await app.execute(`location.assign("/quiz"); return true;`);
      await waitFor(
        () => app.execute(`return !!document.querySelector('input[aria-label="Question file"]');`),
        { timeoutMs: 15_000, what: "the question file field" },
      );
      const base64 = Buffer.from(sample.bytes).toString("base64");
      const PIECE = 4 * MB;
      for (let at = 0; at < base64.length; at += PIECE) {
        await app.execute(RECEIVE, [base64.slice(at, at + PIECE), at === 0], 60_000);
      }
      const pid = webProcess(app);
      const before = residentKb(pid, "VmRSS");
      const result = await app.executeAsync(CHOOSE, [sample.name], 180_000);
      const peak = residentKb(pid, "VmHWM");
      const toText =
        sample.xml && !sample.name.endsWith(".xlsx") ? xmlBeforeText(sample.xml) : null;
      console.log(
        `${sample.label.padEnd(28)} ${fixed(sample.bytes.length / MB, 2).padStart(6)} MB` +
          (sample.xml ? `  XML ${fixed(sample.xml.length / MB, 1)} MB` : "") +
          (toText ? ` (${fixed(toText / MB, 2)} MB before 500,000 characters)` : "") +
          `  "${result.shown}" in ${fixed(result.elapsed, 0)} ms` +
          `  web process ${fixed(before / 1024, 0)} MB before, peak ${fixed(peak / 1024, 0)} MB ` +
          `(+${fixed((peak - before) / 1024, 0)} MB) ${aimNote(sample.aim)}`,
      );
    } finally {
      await app.close();
    }
  }
} finally {
  await profile.dispose();
  await display.stop();
}
