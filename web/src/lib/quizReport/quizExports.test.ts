import { describe, expect, it, vi } from "vitest";
import { bytesOf } from "../../test/files";
import {
  exportQuizReport,
  QUIZ_EXPORT_FAILED,
  QUIZ_SAMPLE_FAILED,
  saveQuizSample,
  type ExportHost,
} from "./quizExports";
import { reportEntry } from "./reportTestKit";

interface Recorded {
  calls: [string, Record<string, unknown>][];
  downloads: [string, BlobPart, string][];
}

function stubHost(
  desktop: boolean,
  answer: (command: string) => Promise<unknown> = async () => "",
  fetchAnswer: (url: string) => Promise<Response> = async (url) => fetch(url),
): ExportHost & Recorded {
  const calls: Recorded["calls"] = [];
  const downloads: Recorded["downloads"] = [];
  return {
    calls,
    downloads,
    isDesktop: () => desktop,
    invoke: async <T>(command: string, args: object) => {
      calls.push([command, args as Record<string, unknown>]);
      return (await answer(command)) as T;
    },
    download: (name, data, type) => downloads.push([name, data, type]),
    fetch: fetchAnswer,
  };
}

describe("exportQuizReport in the desktop program", () => {
  it.each<[string, "csv" | "pdf", unknown, string]>([
    [
      "CSV path",
      "csv",
      "/home/op/Downloads/Koravent-quiz-report (2).csv",
      "CSV saved: Koravent-quiz-report (2).csv",
    ],
    [
      "CSV Windows path",
      "csv",
      "C:\\Users\\op\\Downloads\\Koravent-quiz-report.csv",
      "CSV saved: Koravent-quiz-report.csv",
    ],
    ["CSV path without a name", "csv", "", "CSV saved: Koravent-quiz-report.csv"],
    ["PDF path", "pdf", "/home/op/Desktop/Game night.pdf", "PDF saved: Game night.pdf"],
    ["PDF path without a name", "pdf", "/home/op/", "PDF saved: Koravent-quiz-report.pdf"],
    ["PDF cancelled", "pdf", null, "PDF save cancelled."],
  ])("%s", async (_, kind, reply, status) => {
    const host = stubHost(true, async () => reply);
    expect(await exportQuizReport(reportEntry(), kind, host)).toEqual({ ok: true, status });
  });

  it("sends the CSV text and the PDF as plain byte numbers", async () => {
    const host = stubHost(true);
    await exportQuizReport(reportEntry(), "csv", host);
    await exportQuizReport(reportEntry(), "pdf", host);
    const [[csvCommand, csvArgs], [pdfCommand, pdfArgs]] = host.calls as [
      [string, { content: string }],
      [string, { bytes: number[] }],
    ];
    expect(csvCommand).toBe("save_quiz_report");
    expect(csvArgs.content.startsWith('"Quiz",')).toBe(true);
    expect(pdfCommand).toBe("save_quiz_report_pdf");
    expect(Array.isArray(pdfArgs.bytes)).toBe(true);
    expect(String.fromCharCode(...pdfArgs.bytes.slice(0, 5))).toBe("%PDF-");
  });

  it.each(["csv", "pdf"] as const)("a refused %s save gives the page's sentence", async (kind) => {
    const host = stubHost(true, () => Promise.reject("The quiz report is not valid."));
    expect(await exportQuizReport(reportEntry(), kind, host)).toEqual({
      ok: false,
      error: QUIZ_EXPORT_FAILED,
    });
  });
});

describe("exportQuizReport in a browser", () => {
  it.each<["csv" | "pdf", string, string, string]>([
    ["csv", "Koravent-quiz-report.csv", "text/csv;charset=utf-8", "CSV report downloaded."],
    ["pdf", "Koravent-quiz-report.pdf", "application/pdf", "PDF report downloaded."],
  ])("%s downloads as %s", async (kind, name, type, status) => {
    const host = stubHost(false);
    expect(await exportQuizReport(reportEntry(), kind, host)).toEqual({ ok: true, status });
    expect(host.downloads.map(([file, , mime]) => [file, mime])).toEqual([[name, type]]);
    expect(host.calls).toEqual([]);
  });
});

describe("saveQuizSample", () => {
  it.each<["xlsx" | "csv", unknown, string]>([
    [
      "xlsx",
      "/home/op/Downloads/Koravent-sample-quiz (1).xlsx",
      "Saved in Downloads: Koravent-sample-quiz (1).xlsx",
    ],
    ["csv", "", "Saved in Downloads: Koravent-sample-quiz.csv"],
  ])("desktop %s", async (format, reply, status) => {
    const host = stubHost(true, async () => reply);
    expect(await saveQuizSample(format, host)).toEqual({ ok: true, status });
    expect(host.calls).toEqual([["save_bundled_quiz_sample", { format }]]);
  });

  it("a refused desktop save gives the page's sentence", async () => {
    const host = stubHost(true, () => Promise.reject("Unsupported sample format."));
    expect(await saveQuizSample("csv", host)).toEqual({ ok: false, error: QUIZ_SAMPLE_FAILED });
  });

  it("hands out the carried CSV, byte for byte the public sample", async () => {
    const host = stubHost(false);
    expect(await saveQuizSample("csv", host)).toEqual({
      ok: true,
      status: "Koravent-sample-quiz.csv downloaded.",
    });
    const [[name, data]] = host.downloads as [[string, ArrayBuffer, string]];
    expect(name).toBe("Koravent-sample-quiz.csv");
    expect(new Uint8Array(data)).toEqual(bytesOf("public/koravent-sample-quiz.csv"));
  });

  it("fetches the workbook from the page's assets", async () => {
    const fetched = vi.fn(async () => new Response(new Uint8Array([80, 75])));
    const host = stubHost(false, undefined, fetched);
    expect(await saveQuizSample("xlsx", host)).toEqual({
      ok: true,
      status: "Koravent-sample-quiz.xlsx downloaded.",
    });
    expect(fetched).toHaveBeenCalledWith("/koravent-sample-quiz.xlsx");
  });

  it.each([
    ["an unsuccessful answer", async () => new Response("missing", { status: 404 })],
    ["no answer", async () => Promise.reject(new TypeError("offline"))],
  ])("%s fails", async (_, answer) => {
    const host = stubHost(false, undefined, answer);
    expect(await saveQuizSample("xlsx", host)).toEqual({ ok: false, error: QUIZ_SAMPLE_FAILED });
    expect(host.downloads).toEqual([]);
  });
});
