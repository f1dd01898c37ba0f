// The quiz page's export and sample buttons: native saves in the desktop program, downloads in
// a plain browser. Each gives the status line to show, or the page's one failure sentence.
import { downloadFile, fileNameOfPath } from "../exportFile";
import { invoke, isDesktopHost } from "../host";
import type { QuizHistoryEntry } from "../../stores/quizModel";
import { quizReportCsv } from "./quizReportCsv";
import { quizReportPdf } from "./quizReportPdf";
import { SAMPLE_QUIZ_CSV_URL } from "./sampleQuizCsv";

export type QuizExportKind = "csv" | "pdf";
export type QuizSampleFormat = "xlsx" | "csv";
export type ExportOutcome = { ok: true; status: string } | { ok: false; error: string };

export const QUIZ_EXPORT_FAILED = "Koravent could not export that quiz report. Please try again.";
export const QUIZ_SAMPLE_FAILED =
  "Koravent could not save the bundled sample file. Please try again.";

export interface ExportHost {
  isDesktop(): boolean;
  invoke<T>(command: string, args: object): Promise<T>;
  download(name: string, data: BlobPart, type: string): void;
  fetch(url: string): Promise<Response>;
}

export const pageExportHost: ExportHost = {
  isDesktop: isDesktopHost,
  invoke,
  download: (name, data, type) => downloadFile(name, data, type),
  fetch: (url) => fetch(url),
};

const REPORT_CSV_NAME = "Koravent-quiz-report.csv";
const REPORT_PDF_NAME = "Koravent-quiz-report.pdf";

async function exportReport(
  entry: QuizHistoryEntry,
  kind: QuizExportKind,
  host: ExportHost,
): Promise<string> {
  if (kind === "csv") {
    const content = quizReportCsv(entry);
    if (!host.isDesktop()) {
      host.download(REPORT_CSV_NAME, content, "text/csv;charset=utf-8");
      return "CSV report downloaded.";
    }
    const path = await host.invoke<string>("save_quiz_report", { content });
    return `CSV saved: ${fileNameOfPath(String(path), REPORT_CSV_NAME)}`;
  }
  const bytes = await quizReportPdf(entry);
  if (!host.isDesktop()) {
    host.download(REPORT_PDF_NAME, bytes as Uint8Array<ArrayBuffer>, "application/pdf");
    return "PDF report downloaded.";
  }
  const path = await host.invoke<string | null>("save_quiz_report_pdf", {
    bytes: Array.from(bytes),
  });
  if (path === null) return "PDF save cancelled.";
  return `PDF saved: ${fileNameOfPath(String(path), REPORT_PDF_NAME)}`;
}

export async function exportQuizReport(
  entry: QuizHistoryEntry,
  kind: QuizExportKind,
  host: ExportHost = pageExportHost,
): Promise<ExportOutcome> {
  try {
    return { ok: true, status: await exportReport(entry, kind, host) };
  } catch {
    return { ok: false, error: QUIZ_EXPORT_FAILED };
  }
}

const SAMPLES: Record<QuizSampleFormat, { name: string; url: () => string; type: string }> = {
  xlsx: {
    name: "Koravent-sample-quiz.xlsx",
    url: () => `${import.meta.env.BASE_URL}koravent-sample-quiz.xlsx`,
    type: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  },
  csv: { name: "Koravent-sample-quiz.csv", url: () => SAMPLE_QUIZ_CSV_URL, type: "text/csv" },
};

async function saveSample(format: QuizSampleFormat, host: ExportHost): Promise<string> {
  const sample = SAMPLES[format];
  if (host.isDesktop()) {
    const path = await host.invoke<string>("save_bundled_quiz_sample", { format });
    return `Saved in Downloads: ${fileNameOfPath(String(path), sample.name)}`;
  }
  const response = await host.fetch(sample.url());
  if (!response.ok) throw new Error(`sample answered ${response.status}`);
  host.download(sample.name, await response.arrayBuffer(), sample.type);
  return `${sample.name} downloaded.`;
}

export async function saveQuizSample(
  format: QuizSampleFormat,
  host: ExportHost = pageExportHost,
): Promise<ExportOutcome> {
  try {
    return { ok: true, status: await saveSample(format, host) };
  } catch {
    return { ok: false, error: QUIZ_SAMPLE_FAILED };
  }
}
