// The report documents, metrics and CSV writer of the web interface as one self-contained ES
// module, for scripts that run them outside the app: in Node (screenshots) or in a plain page
// of Chromium (benchmarks). Importing the module sets `globalThis.koraventReports`.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

import { webDir } from "./harness.mjs";

const ENTRY = "\0koravent-report-bundle";
const requireFromWeb = createRequire(path.join(webDir, "package.json"));

const entrySource = `
import { buildEventReportPdf, buildPeriodReportPdf } from ${JSON.stringify(path.join(webDir, "src/lib/reportPdf/index.ts"))};
import { serviceReportCsv } from ${JSON.stringify(path.join(webDir, "src/stores/serviceReportMetrics.ts"))};
globalThis.koraventReports = { buildEventReportPdf, buildPeriodReportPdf, serviceReportCsv };
`;

/** The bundle's source text (pdf-lib included, no further chunks). */
export async function reportBundleSource() {
  const vite = await import(pathToFileURL(requireFromWeb.resolve("vite")).href);
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "koravent-report-bundle-"));
  try {
    await vite.build({
      root: webDir,
      configFile: false,
      logLevel: "warn",
      plugins: [
        {
          name: "koravent-report-entry",
          resolveId: (id) => (id === ENTRY ? ENTRY : null),
          load: (id) => (id === ENTRY ? entrySource : null),
        },
      ],
      build: {
        outDir,
        emptyOutDir: true,
        minify: true,
        rollupOptions: {
          input: ENTRY,
          output: { format: "es", entryFileNames: "reports.mjs", codeSplitting: false },
        },
      },
    });
    return fs.readFileSync(path.join(outDir, "reports.mjs"), "utf8");
  } finally {
    fs.rmSync(outDir, { recursive: true, force: true });
  }
}

/** Loads the bundle into this Node process and gives its functions. */
export async function loadReportBundle() {
  const file = path.join(
    fs.mkdtempSync(path.join(os.tmpdir(), "koravent-reports-")),
    "reports.mjs",
  );
  fs.writeFileSync(file, await reportBundleSource());
  try {
    await import(pathToFileURL(file).href);
    return globalThis.koraventReports;
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
}
