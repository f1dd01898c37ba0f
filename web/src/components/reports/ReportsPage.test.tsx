import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppRouter } from "../../router";
import {
  REPORTS_STORAGE_KEY,
  serviceReportCsv,
  type ServiceReport,
} from "../../stores/serviceReports";
import { captureDownloads, stubDesktopHost } from "../../test/desktopHost";
import { writtenByAnotherWindow } from "../../test/otherWindow";
import { reportItem, serviceReport } from "../../test/serviceReport";
import { saveReportCsv } from "./reportExports";

// The documents themselves are tested with their writer; here only what the page does with them.
const documents = vi.hoisted(() => ({
  build: async (): Promise<Uint8Array> => new TextEncoder().encode("%PDF-1.4 test %%EOF"),
}));
vi.mock("../../lib/reportPdf", () => ({
  buildPeriodReportPdf: vi.fn(() => documents.build()),
  buildEventReportPdf: vi.fn(() => documents.build()),
}));
const reportPdf = await import("../../lib/reportPdf");

const HOUR = 3_600_000;
const now = Date.now();
const late = serviceReport(
  "late",
  [
    reportItem("a", { title: "Welcome", plannedSeconds: 300, actualSeconds: 420 }),
    reportItem("b", { title: "Sermon", plannedSeconds: 1800 }),
  ],
  {
    programmeName: "Morning Service",
    actualStart: now - 2 * HOUR,
    actualEnd: now - 2 * HOUR + 37 * 60_000,
  },
);
const partial = serviceReport(
  "partial",
  [
    reportItem("a", { title: "Songs", plannedSeconds: 600 }),
    reportItem("b", { title: "Notices", actualSeconds: null, status: "not-run" }),
  ],
  { programmeName: "Evening Prayer", actualStart: now - 30 * HOUR, actualEnd: now - 29 * HOUR },
);
const old = serviceReport("old", [reportItem("a")], {
  programmeName: "Harvest",
  actualStart: now - 40 * 24 * HOUR,
});

async function openReports(reports: ServiceReport[]) {
  // The store follows other windows' writes, which is how each test puts its reports in place.
  writtenByAnotherWindow(REPORTS_STORAGE_KEY, reports);
  const router = createAppRouter({
    history: createMemoryHistory({ initialEntries: ["/reports"] }),
  });
  render(<RouterProvider router={router} />);
  await screen.findByRole("heading", { name: "Reports" });
}

const button = (name: string) => screen.getByRole("button", { name });
const metricValues = () => screen.getAllByTestId("metric-value").map((value) => value.textContent);
// The host answers the save commands with the test's answer; the shell's own calls get nothing.
const stubSaves = (answer: () => Promise<unknown>) =>
  stubDesktopHost(async (command) => (command.startsWith("save_") ? answer() : null));
// The shell asks the host for its run id on its own; these tests look at the save commands.
const saveCalls = (invoke: { mock: { calls: unknown[][] } }) =>
  invoke.mock.calls.filter(([command]) => String(command).startsWith("save_"));
const status = () => screen.findByRole("status");

async function openReview() {
  fireEvent.click(button("Download PDF"));
  return screen.findByRole("dialog", { name: "Review before downloading" });
}

beforeEach(() => {
  documents.build = async () => new TextEncoder().encode("%PDF-1.4 test %%EOF");
});
afterEach(cleanup);

describe("the reports page", () => {
  it("shows zeros, a dash and the empty texts without reports, with both exports disabled", async () => {
    await openReports([]);
    expect(metricValues()).toEqual(["0", "—", "0m", "0"]);
    expect(screen.getByText("No completed event reports yet")).toBeTruthy();
    expect(screen.getByText("Complete a programme to see its report.")).toBeTruthy();
    expect(button("Download PDF")).toHaveProperty("disabled", true);
    expect(button("Download CSV")).toHaveProperty("disabled", true);
    expect(button("Schedule email — coming next")).toHaveProperty("disabled", true);
  });

  it("shows the last 30 days newest first, their outcomes, and one open row at a time", async () => {
    await openReports([old, partial, late]);
    const rows = screen.getAllByTestId("event-report");
    expect(rows.map((row) => within(row).getByRole("heading").textContent)).toEqual([
      "Morning Service",
      "Evening Prayer",
    ]);
    expect(rows.map((row) => within(row).getByTestId("event-outcome").textContent)).toEqual([
      "2m late",
      "50% completed",
    ]);
    expect(metricValues()).toEqual(["2", "21m", "0m", "1"]);

    fireEvent.click(button("Open Morning Service details"));
    const table = await screen.findByRole("table");
    expect(
      within(table)
        .getAllByRole("row")
        .map((row) =>
          within(row)
            .queryAllByRole("cell")
            .map((cell) => cell.textContent),
        ),
    ).toEqual([
      [],
      ["Welcome", "Completed", "5m", "7m", "2m"],
      ["Sermon", "Completed", "30m", "30m", "On time"],
    ]);
    fireEvent.click(button("Open Evening Prayer details"));
    expect(screen.getByRole("button", { name: "Open Morning Service details" })).toBeTruthy();
    expect(within(screen.getByRole("table")).getByText("Not Run")).toBeTruthy();

    fireEvent.click(button("All time"));
    expect(screen.getAllByTestId("event-report")).toHaveLength(3);
    expect(button("All time").getAttribute("aria-pressed")).toBe("true");
  });

  it("keeps the review panel's Continue disabled until both custom dates are set in order", async () => {
    await openReports([late]);
    fireEvent.click(button("Custom dates"));
    fireEvent.change(screen.getByLabelText("From"), { target: { value: "2020-01-02" } });
    // From alone is an open range: the list and the CSV keep the report.
    expect(button("Download CSV")).toHaveProperty("disabled", false);
    const panel = await openReview();
    expect(within(panel).getByText("Choose both custom dates")).toBeTruthy();
    expect(
      within(panel).getByText("Select both a start date and an end date for this report."),
    ).toBeTruthy();
    expect(within(panel).getByRole("button", { name: "Continue to Save As" })).toHaveProperty(
      "disabled",
      true,
    );
    fireEvent.click(within(panel).getByRole("button", { name: "Close report setup" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.change(screen.getByLabelText("To"), { target: { value: "2020-01-01" } });
    expect(screen.getByText("No completed event reports yet")).toBeTruthy();
    expect(button("Download PDF")).toHaveProperty("disabled", true);
  });
});

describe("exports in the desktop host", () => {
  it.each([
    ["/home/op/Downloads/Koravent-service-report (1).csv", "Koravent-service-report (1).csv"],
    ["C:\\Users\\op\\Downloads\\Koravent-service-report.csv", "Koravent-service-report.csv"],
  ])("saves the period's CSV and names the file of %s", async (path, name) => {
    const invoke = stubSaves(async () => path);
    await openReports([old, partial, late]);
    fireEvent.click(button("Download CSV"));
    expect((await status()).textContent).toBe(`Saved in Downloads: ${name}`);
    expect(invoke).toHaveBeenCalledWith("save_service_report", {
      content: serviceReportCsv([late, partial]),
    });
  });

  it("shows its own sentence for a refused CSV, never the command's text", async () => {
    stubSaves(async () => {
      throw "The service report is not valid.";
    });
    await openReports([late]);
    fireEvent.click(button("Download CSV"));
    expect((await status()).textContent).toBe(
      "Koravent could not download the report. Please try again.",
    );
  });

  it.each<[string, () => Promise<unknown>, string, boolean]>([
    [
      "a saved file",
      async () => "/home/op/Koravent-service-summary.pdf",
      "PDF saved: Koravent-service-summary.pdf",
      false,
    ],
    ["a cancelled Save As window", async () => null, "PDF save cancelled.", false],
    [
      "a refusal",
      async () => {
        throw "The PDF service report is not valid.";
      },
      "Koravent could not download the PDF report. Please try again.",
      true,
    ],
  ])("ends the executive PDF after %s", async (_, answer, text, panelStays) => {
    const invoke = stubSaves(answer);
    await openReports([late, partial]);
    const panel = await openReview();
    expect(within(panel).getByText("Last 30 days")).toBeTruthy();
    expect(within(panel).getByText("2")).toBeTruthy();
    fireEvent.click(within(panel).getByRole("button", { name: "Continue to Save As" }));
    expect((await status()).textContent).toBe(text);
    expect(screen.queryByRole("dialog") !== null).toBe(panelStays);
    expect(reportPdf.buildPeriodReportPdf).toHaveBeenLastCalledWith(
      [late, partial],
      "Last 30 days",
      { organisationName: "", logoDataUrl: null, accentColor: "#087a38" },
      expect.any(Number),
    );
    expect(invoke).toHaveBeenCalledWith("save_service_report_pdf", {
      bytes: [...new TextEncoder().encode("%PDF-1.4 test %%EOF")],
      singleService: false,
    });
  });

  it.each([
    [
      "a document that fails to build",
      () => Promise.reject(new Error("pdf-lib")),
      "Koravent could not download the PDF report. Please try again.",
    ],
    [
      "a document over 8 MB",
      async () => new Uint8Array(8_000_001),
      "Koravent can save PDF reports of up to 8 MB. Choose a shorter period or custom dates.",
    ],
  ])("keeps the panel open and calls nothing for %s", async (_, build, text) => {
    documents.build = build;
    const invoke = stubSaves(async () => "/never");
    await openReports([late]);
    const panel = await openReview();
    fireEvent.click(within(panel).getByRole("button", { name: "Continue to Save As" }));
    expect((await status()).textContent).toBe(text);
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(saveCalls(invoke)).toEqual([]);
  });

  it("saves one event's PDF from its row", async () => {
    const invoke = stubSaves(async () => "/home/op/Koravent-service-report.pdf");
    await openReports([late, partial]);
    fireEvent.click(button("Download Evening Prayer PDF"));
    expect((await status()).textContent).toBe("PDF saved: Koravent-service-report.pdf");
    expect(reportPdf.buildEventReportPdf).toHaveBeenLastCalledWith(
      partial,
      expect.objectContaining({ accentColor: "#087a38" }),
      expect.any(Number),
    );
    expect(invoke).toHaveBeenCalledWith(
      "save_service_report_pdf",
      expect.objectContaining({ singleService: true }),
    );
  });

  it("turns away a CSV over 2 MB without calling the save command", async () => {
    const invoke = stubSaves(async () => "/never");
    const title = "x".repeat(120);
    const items = Array.from({ length: 500 }, (_, n) => reportItem(`i${n}`, { title }));
    const reports = Array.from({ length: 25 }, (_, n) => serviceReport(`r${n}`, items));
    expect(await saveReportCsv(reports)).toBe(
      "Koravent can save CSV reports of up to 2 MB. Choose a shorter period or custom dates.",
    );
    expect(saveCalls(invoke)).toEqual([]);
  });
});

describe("exports in a plain browser", () => {
  it("downloads the CSV and both PDFs under their names", async () => {
    const downloads = captureDownloads();
    await openReports([late]);
    fireEvent.click(button("Download CSV"));
    expect((await status()).textContent).toBe("Event report downloaded.");

    fireEvent.click(button("Download Morning Service PDF"));
    await waitFor(() => expect(downloads).toHaveLength(2));
    // The status follows the download once the save has been reported.
    await waitFor(() =>
      expect(screen.getByRole("status").textContent).toBe("PDF report downloaded."),
    );

    const panel = await openReview();
    fireEvent.click(within(panel).getByRole("button", { name: "Continue to Save As" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    expect(downloads.map(({ name, blob }) => [name, blob.type])).toEqual([
      ["Koravent-event-report.csv", "text/csv;charset=utf-8"],
      ["Koravent-event-report.pdf", "application/pdf"],
      ["Koravent-event-summary.pdf", "application/pdf"],
    ]);
    expect(await downloads[0]?.blob.text()).toBe(serviceReportCsv([late]));
  });
});
