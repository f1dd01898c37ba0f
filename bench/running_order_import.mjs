// Running-order import through the New Programme menu in a plain browser: a 300-row workbook
// (its sheet part compressed, over 512 KiB) and a 50-page PDF, both from the fixture script.
// Figures: median time from handing the file to the chooser until the draft with its items is
// written to the programme list, and until the builder of the draft shows; and the script chunks
// fetched for it, the readers' worker and its imports included (the reader libraries come on
// demand, none with the first page).
// Prints figures; never passes or fails.
import { launchChromium, skipTour, startPreview } from "../e2e/web/harness.mjs";
import {
  largeRunningOrderWorkbook,
  longRunningOrderPdf,
} from "../scripts/running-order-fixtures.mjs";
import { handFileTo, loadFileIntoPage } from "./lib/benchFile.mjs";
import { aimNote, fixed, median } from "./lib/stats.mjs";

const RUNS = 5;
const CASES = [
  {
    label: "300-row workbook",
    name: "bench-order.xlsx",
    mimeType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    bytes: largeRunningOrderWorkbook(300),
  },
  {
    label: "50-page PDF",
    name: "bench-order.pdf",
    mimeType: "application/pdf",
    bytes: await longRunningOrderPdf(50),
  },
];

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
// Every script the context fetches, the workers' own imports included, by file name and size.
function watchScripts(context) {
  const fetched = [];
  context.on("requestfinished", async (request) => {
    const name = new URL(request.url()).pathname.split("/").pop();
    if (!/\.m?js$/.test(name)) return;
    // The body as the page receives it, before any transfer compression.
    const body = await (await request.response())?.body().catch(() => null);
    if (body) fetched.push([name, body.length]);
  });
  return fetched;
}

const preview = await startPreview();
const browser = await launchChromium();
try {
  for (const sample of CASES) {
    const times = [];
    const toDraft = [];
    let chunks = [];
    let firstPage = [];
    for (let run = 0; run < RUNS; run += 1) {
      const context = await browser.newContext();
      const fetched = watchScripts(context);
      await skipTour(context);
      // The moment the new draft reaches the stored programme list.
      await context.addInitScript(() => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (key === "koravent.programmes.v1" && window.__storedAt === undefined) {
            window.__storedAt = performance.now();
          }
          return setItem.call(this, key, value);
        };
      });
      const page = await context.newPage();
      page.on("dialog", (dialog) => void dialog.dismiss());
      await page.goto(`${preview.baseUrl}/programmes/`);
      await page.getByRole("button", { name: "New Programme" }).click();
      const chooser = page.locator('[role="dialog"] input[type="file"]');
      await chooser.waitFor({ state: "attached", timeout: 10_000 });
      await page.waitForTimeout(300);
      await loadFileIntoPage(page, preview.baseUrl, sample);
      const before = [...fetched];
      const startedAt = await handFileTo(chooser);
      await page.waitForURL(/\/programmes\/prg-/, { timeout: 60_000 });
      await page.getByLabel("Programme name").waitFor({ timeout: 60_000 });
      const [draft, builder] = await page.evaluate(
        (from) => [window.__storedAt - from, performance.now() - from],
        startedAt,
      );
      toDraft.push(draft);
      times.push(builder);
      if (run === 0) {
        const seen = new Set(before.map(([name]) => name));
        firstPage = before;
        chunks = fetched.filter(([name]) => !seen.has(name));
      }
      await context.close();
    }
    console.log(
      `${sample.label.padEnd(18)} ${kib(sample.bytes.length).padStart(10)}  ` +
        `to the stored draft median ${fixed(median(toDraft), 0)} ms ` +
        `(max ${fixed(Math.max(...toDraft), 0)}), to its builder median ${fixed(median(times), 0)} ms ` +
        `(max ${fixed(Math.max(...times), 0)}), ${RUNS} runs ${aimNote()}`,
    );
    console.log(
      `  first page: ${firstPage.length} scripts, ${kib(firstPage.reduce((sum, [, size]) => sum + size, 0))} ${aimNote()}`,
    );
    for (const [name, size] of chunks)
      console.log(`  fetched for the import: ${name} ${kib(size)}`);
  }
} finally {
  await browser.close();
  await preview.stop();
}
