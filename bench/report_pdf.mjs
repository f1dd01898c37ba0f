// Cost of the service report exports in a plain Chromium page: building and branding the PDF
// of one event of 500 items and the period PDF of 250 reports of 20 items, and the CSV of 250
// reports of 500 items (the size that meets the desktop's 2 MB CSV limit). Prints the median
// time and the size of each; never passes or fails.
import { launchChromium } from "../e2e/web/harness.mjs";
import { reportBundleSource } from "../e2e/web/report_bundle.mjs";
import { aimNote, fixed } from "./lib/stats.mjs";

const RUNS = 5;

const source = await reportBundleSource();
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.addScriptTag({ content: source, type: "module" });
  await page.waitForFunction(() => globalThis.koraventReports !== undefined, null, {
    timeout: 10_000,
  });
  const figures = await page.evaluate(async (runs) => {
    const reports = globalThis.koraventReports;
    const start = Date.UTC(2026, 0, 4, 9, 30);
    const titles = [
      "Welcome",
      "Worship set",
      "Prayer (closing)",
      "Sermon",
      "Offering",
      "Café notices",
    ];
    const report = (r, count) => ({
      id: `r${r}`,
      programmeId: "sunday",
      programmeName: `Sunday service ${r + 1}`,
      scheduledStart: start + r * 604_800_000,
      actualStart: start + r * 604_800_000,
      actualEnd: start + r * 604_800_000 + count * 300_000 + 45_000,
      createdAt: start + r * 604_800_000 + count * 300_000,
      items: Array.from({ length: count }, (_, i) => ({
        id: `r${r}-i${i}`,
        title: `${titles[i % titles.length]} ${Math.floor(i / titles.length) + 1}`,
        plannedSeconds: 300,
        allocatedSeconds: 300 - (i % 3) * 10,
        actualSeconds: i % 9 === 8 ? null : 300 + ((i * 37) % 121) - 60,
        status: i % 9 === 8 ? "not-run" : "completed",
      })),
    });
    const branding = {
      organisationName: "Grace Community Church",
      logoDataUrl: null,
      accentColor: "#1f5fa8",
    };
    const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    async function measure(task) {
      const times = [];
      let size = 0;
      for (let run = 0; run < runs; run += 1) {
        const began = performance.now();
        size = (await task()).length;
        times.push(performance.now() - began);
      }
      return { ms: median(times), bytes: size };
    }
    const event = report(0, 500);
    const period = Array.from({ length: 250 }, (_, r) => report(r, 20)).reverse();
    const csvReports = Array.from({ length: 250 }, (_, r) => report(r, 500));
    const encoder = new TextEncoder();
    return {
      event: await measure(() => reports.buildEventReportPdf(event, branding, Date.now())),
      period: await measure(() =>
        reports.buildPeriodReportPdf(period, "All completed events", branding, Date.now()),
      ),
      csv: await measure(async () => encoder.encode(reports.serviceReportCsv(csvReports))),
    };
  }, RUNS);
  const row = (label, { ms, bytes }, aim) =>
    console.log(
      `${label.padEnd(44)} ${fixed(ms).padStart(8)} ms ${String(bytes).padStart(11)} bytes   ${aimNote(aim)}`,
    );
  console.log(`median of ${RUNS} runs`);
  row("event PDF, 500 items", figures.event, "under 300 ms");
  row("period PDF, 250 reports of 20 items", figures.period);
  row("serviceReportCsv, 250 reports of 500 items", figures.csv);
} finally {
  await browser.close();
}
