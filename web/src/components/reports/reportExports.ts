// The reports page's three exports and every sentence they end with.
import { saveCsvExport } from "../../lib/csvExport";
import { downloadFile, fileNameOfPath } from "../../lib/exportFile";
import { invoke, isDesktopHost } from "../../lib/host";
import { serviceReportCsv, type ServiceReport } from "../../stores/serviceReports";

// The native save commands refuse larger files; a period that long can never be saved, so the
// operator is told to choose a shorter one instead of being asked to try again.
export const CSV_SAVE_LIMIT = 2_000_000;
export const PDF_SAVE_LIMIT = 8_000_000;

export const reportTexts = {
  csvDownloaded: "Event report downloaded.",
  csvFailed: "Koravent could not download the report. Please try again.",
  csvTooLarge:
    "Koravent can save CSV reports of up to 2 MB. Choose a shorter period or custom dates.",
  pdfDownloaded: "PDF report downloaded.",
  pdfCancelled: "PDF save cancelled.",
  pdfFailed: "Koravent could not download the PDF report. Please try again.",
  pdfTooLarge:
    "Koravent can save PDF reports of up to 8 MB. Choose a shorter period or custom dates.",
} as const;

export function saveReportCsv(reports: readonly ServiceReport[]): Promise<string> {
  return saveCsvExport({
    content: serviceReportCsv(reports),
    command: "save_service_report",
    fileName: "Koravent-event-report.csv",
    downloaded: reportTexts.csvDownloaded,
    failed: reportTexts.csvFailed,
    limit: { bytes: CSV_SAVE_LIMIT, refusal: reportTexts.csvTooLarge },
  });
}

export interface PdfOutcome {
  status: string;
  // Whether the export came to an end (saved, downloaded or cancelled), so the review panel
  // closes; it stays open after a failure.
  finished: boolean;
}

// `singleService` picks the one-event document (and its names) over the period summary.
export async function saveReportPdf(
  build: () => Promise<Uint8Array>,
  singleService: boolean,
): Promise<PdfOutcome> {
  try {
    const bytes = await build();
    if (!isDesktopHost()) {
      const name = singleService ? "Koravent-event-report.pdf" : "Koravent-event-summary.pdf";
      downloadFile(name, bytes as Uint8Array<ArrayBuffer>, "application/pdf");
      return { status: reportTexts.pdfDownloaded, finished: true };
    }
    if (bytes.length > PDF_SAVE_LIMIT) return { status: reportTexts.pdfTooLarge, finished: false };
    const path = await invoke<string | null>("save_service_report_pdf", {
      bytes: Array.from(bytes),
      singleService,
    });
    if (path === null) return { status: reportTexts.pdfCancelled, finished: true };
    return { status: `PDF saved: ${fileNameOfPath(path)}`, finished: true };
  } catch {
    return { status: reportTexts.pdfFailed, finished: false };
  }
}
