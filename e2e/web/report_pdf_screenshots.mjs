// Writes docs/report-executive.png and docs/report-detail.png: the executive page of a branded
// period document over six Sunday services, and the detail page of the service that ran longest, rendered by
// poppler's pdftoppm from the documents the reports page saves.
// Usage: node e2e/web/report_pdf_screenshots.mjs
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { loadReportBundle } from "./report_bundle.mjs";

// One zone for the dates on the pages, so the pictures only change when the documents do.
process.env.TZ ??= "Europe/London";

const docs = fileURLToPath(new URL("../../docs/", import.meta.url));
const WEEK = 7 * 86_400_000;
const firstSunday = Date.UTC(2026, 1, 1, 9, 30);

// Title, planned minutes, and the seconds each week ran over (+) or under (-) plan.
const programme = [
  ["Welcome and announcements", 5, [40, 65, 20, 90, 35, 50]],
  ["Worship set", 20, [120, -60, 180, -120, 90, -45]],
  ["Scripture reading", 5, [-30, -20, 0, -45, -10, -25]],
  ["Prayer (closing)", 5, [10, 0, -15, 20, 5, 0]],
  ["Sermon", 35, [240, -180, 420, -240, 180, -60]],
  ["Offering", 5, [-60, -45, -90, -30, -75, -60]],
  ["Communion", 10, [60, -30, 30, 0, 45, 20]],
  ["Benediction", 3, [0, -10, 5, 0, -15, 0]],
];

function service(week) {
  const actualStart = firstSunday + week * WEEK;
  const items = programme.map(([title, minutes, overruns], i) => ({
    id: `w${week}-i${i}`,
    title,
    plannedSeconds: minutes * 60,
    allocatedSeconds: minutes * 60,
    actualSeconds: minutes * 60 + overruns[week],
    status: "completed",
  }));
  const ran = items.reduce((sum, item) => sum + item.actualSeconds, 0);
  return {
    id: `service-${week}`,
    programmeId: "sunday",
    programmeName: "Sunday Morning Service",
    scheduledStart: actualStart,
    actualStart,
    actualEnd: actualStart + ran * 1000,
    createdAt: actualStart + ran * 1000,
    items,
  };
}

function firstPagePng(pdf, page, name) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "koravent-report-png-"));
  try {
    const file = path.join(folder, "report.pdf");
    fs.writeFileSync(file, pdf);
    const prefix = path.join(folder, "page");
    execFileSync("pdftoppm", [
      "-png",
      "-r",
      "110",
      "-f",
      page,
      "-l",
      page,
      "-singlefile",
      file,
      prefix,
    ]);
    fs.copyFileSync(`${prefix}.png`, path.join(docs, name));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const reports = await loadReportBundle();
const services = [0, 1, 2, 3, 4, 5].map(service).reverse(); // the page passes newest first
const branding = {
  organisationName: "Grace Community Church",
  logoDataUrl: null,
  accentColor: "#1f5fa8",
};
const now = firstSunday + 5 * WEEK + 3 * 3_600_000;
const period = await reports.buildPeriodReportPdf(services, "Last 6 Sundays", branding, now);
firstPagePng(period, "1", "report-executive.png");
// The third Sunday, which ran longest.
const event = await reports.buildEventReportPdf(services[3], branding, now);
firstPagePng(event, "4", "report-detail.png");
console.log("wrote docs/report-executive.png and docs/report-detail.png");
