// Question import on the quiz page in a plain browser: a 500-question workbook with every text
// at its limit (its sheet part compressed, far over 512 KiB), a 200-page PDF, and three hostile
// files: a workbook whose one cell unpacks to 40 MB, a Word file of 40 MB of text padded with
// 70,000 zero bytes, and a Word file of 100,000 empty parts, all from the fixture script.
// Figures: time from handing the file to the file field until the confirmation "Import 100
// questions?" (or, for the hostile files, the refusal) shows, and the longest main-thread task
// in that time.
// Also whether pdf.js ran in its own worker. Prints figures; never passes or fails.
import { launchChromium, startPreview } from "../e2e/web/harness.mjs";
import {
  emptyPartsArchive,
  inflatingWordDocument,
  inflatingWorkbook,
  largeWorkbook,
  longPdf,
  padded,
} from "../scripts/quiz-import-fixtures.mjs";
import { handFileTo, loadFileIntoPage } from "./lib/benchFile.mjs";
import { aimNote, fixed, median } from "./lib/stats.mjs";

const RUNS = 3;
const CONFIRMATION = "Import 100 questions?";
const WORD = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
const CASES = [
  {
    label: "500-question workbook",
    name: "bench-deck.xlsx",
    mimeType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    bytes: largeWorkbook(500),
    aims: { confirmation: "under 1 s", longestTask: "no task over 200 ms" },
  },
  {
    label: "200-page PDF",
    name: "bench-deck.pdf",
    mimeType: "application/pdf",
    bytes: await longPdf(200),
    aims: {
      confirmation: "under 5 s",
      longestTask: "none over 50 ms, pdf.js's own worker, not its in-page fallback",
    },
  },
  {
    label: "40 MB-cell workbook",
    name: "bench-hostile.xlsx",
    mimeType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    bytes: inflatingWorkbook(40),
    shows: "This file unpacks to far more data than any document of its size, so it was not read.",
    aims: { confirmation: "refused under 1 s", longestTask: "no task over 200 ms" },
  },
  {
    label: "padded 40 MB-text Word",
    name: "bench-padded.docx",
    mimeType: WORD,
    bytes: padded(inflatingWordDocument(40)),
    shows: "This file is damaged and cannot be read.",
    aims: { confirmation: "refused under 1 s", longestTask: "no task over 200 ms" },
  },
  {
    label: "100,000-part Word",
    name: "bench-parts.docx",
    mimeType: WORD,
    bytes: emptyPartsArchive(100_000),
    shows: "This file holds more parts than any Word document or workbook, so it was not read.",
    aims: { confirmation: "refused under 1 s", longestTask: "no task over 200 ms" },
  },
];

const preview = await startPreview();
const browser = await launchChromium();
try {
  for (const sample of CASES) {
    const times = [];
    const longest = [];
    let ownWorker = true;
    for (let run = 0; run < RUNS; run += 1) {
      const context = await browser.newContext();
      await context.addInitScript(() => {
        window.__tasks = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries())
            window.__tasks.push([entry.startTime, entry.duration]);
        }).observe({ type: "longtask", buffered: true });
      });
      const page = await context.newPage();
      await page.goto(`${preview.baseUrl}/quiz`);
      const field = page.locator('input[aria-label="Question file"]');
      await field.waitFor({ state: "attached", timeout: 10_000 });
      await page.waitForTimeout(500);
      await loadFileIntoPage(page, preview.baseUrl, sample);
      const startedAt = await handFileTo(field);
      await page.getByText(sample.shows ?? CONFIRMATION).waitFor({ timeout: 60_000 });
      const figures = await page.evaluate((from) => {
        const tasks = window.__tasks.filter(([start]) => start >= from - 1);
        const workers = performance
          .getEntriesByType("resource")
          .filter((entry) => entry.name.includes("pdf.worker"));
        return {
          elapsed: performance.now() - from,
          longest: Math.max(0, ...tasks.map(([, duration]) => duration)),
          workerLoaded: workers.length > 0,
        };
      }, startedAt);
      times.push(figures.elapsed);
      longest.push(figures.longest);
      if (sample.name.endsWith(".pdf") && !figures.workerLoaded) ownWorker = false;
      await context.close();
    }
    console.log(
      `${sample.label.padEnd(24)} ${(sample.bytes.length / 1024).toFixed(0).padStart(5)} KiB  ` +
        `to confirmation median ${fixed(median(times), 0)} ms (max ${fixed(Math.max(...times), 0)}) ` +
        `${aimNote(sample.aims.confirmation)}  ` +
        `longest task median ${fixed(median(longest), 0)} ms (max ${fixed(Math.max(...longest), 0)}) ` +
        aimNote(sample.aims.longestTask) +
        (sample.name.endsWith(".pdf")
          ? `  pdf.js worker: ${ownWorker ? "own" : "in-page fallback"}`
          : ""),
    );
  }
} finally {
  await browser.close();
  await preview.stop();
}
