import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { restartTour, TOUR_KEY } from "../../lib/guidedTour";
import { createAppRouter } from "../../router";
import { storeAccount } from "../../test/account";
import { stubDesktopHost } from "../../test/desktopHost";

vi.unmock("../../lib/guidedTour");

vi.mock("./places", () => ({
  useRequestBadgeCount: () => 0,
  useLiveProgrammeId: () => null,
}));

vi.mock("../../stores/accountClient", async (importOriginal) =>
  (await import("../../test/account")).confirmingAccountClient(await importOriginal()),
);

const REPORT = {
  id: "crash-1765929600000",
  occurredAtMs: 1765929600000,
  appVersion: "0.22.10",
  operatingSystem: "linux",
  summary: "The previous Koravent session ended unexpectedly.",
  technicalDetail: "Unexpected process termination detected during the next launch.",
};
const CRASH_TITLE = "Koravent closed unexpectedly";

async function renderShell(path = "/") {
  const router = createAppRouter({ history: createMemoryHistory({ initialEntries: [path] }) });
  render(<RouterProvider router={router} />);
  await screen.findByRole("navigation", { name: "Main" });
}
const tour = () => screen.queryByRole("dialog", { name: "Koravent guided tour" });
const tourCounter = () => within(tour()!).getByText(/^Koravent tour · \d+ of 13$/).textContent;
const press = (key: string) => fireEvent.keyDown(window, { key });

// A desktop host whose pending report is `report` and whose deletion answers `deleted`.
function hostWithReport(report: object | null, deleted: () => Promise<null> = async () => null) {
  return stubDesktopHost(async (command) => {
    if (command === "get_pending_crash_report") return report;
    if (command === "delete_pending_crash_report") return deleted();
    if (command === "updater:check") return { status: "unavailable" };
    return null;
  });
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(cleanup);

describe("guided tour", () => {
  it("walks with the keys, never past either end, and Escape marks it done", async () => {
    await renderShell();
    expect(tourCounter()).toBe("Koravent tour · 1 of 13");
    expect(screen.getByText("You can enable this tour again in Settings → Guidance.")).toBeTruthy();
    expect(document.activeElement?.textContent).toBe("Next");
    press("ArrowLeft");
    expect(tourCounter()).toBe("Koravent tour · 1 of 13");
    for (let step = 0; step < 12; step += 1) press("ArrowRight");
    expect(tourCounter()).toBe("Koravent tour · 13 of 13");
    press("ArrowRight");
    expect(tourCounter()).toBe("Koravent tour · 13 of 13");
    expect(document.activeElement?.textContent).toBe("Finish");
    expect(localStorage.getItem(TOUR_KEY)).toBeNull();
    press("Escape");
    expect(tour()).toBeNull();
    expect(localStorage.getItem(TOUR_KEY)).toBe("complete");
  });

  it.each([
    ["Skip tour", 0],
    ["Skip guided tour", 4],
    ["Finish", 12],
  ])("%s on step %s closes it for good", async (button, steps) => {
    await renderShell();
    for (let step = 0; step < steps; step += 1) press("ArrowRight");
    fireEvent.click(within(tour()!).getByRole("button", { name: button }));
    expect(tour()).toBeNull();
    expect(localStorage.getItem(TOUR_KEY)).toBe("complete");
  });

  it("does not open once done, and restartTour opens it at step 1", async () => {
    localStorage.setItem(TOUR_KEY, "complete");
    await renderShell();
    expect(tour()).toBeNull();
    act(() => restartTour());
    expect(tourCounter()).toBe("Koravent tour · 1 of 13");
    expect(localStorage.getItem(TOUR_KEY)).toBeNull();
  });

  it.each(["/help", "/settings"])("Start guided tour on %s opens it at step 1", async (path) => {
    localStorage.setItem(TOUR_KEY, "complete");
    await renderShell(path);
    fireEvent.click(await screen.findByRole("button", { name: "Start guided tour" }));
    expect(tourCounter()).toBe("Koravent tour · 1 of 13");
  });

  it.each([
    ["a guest", false, "Collaboration", false],
    ["a signed-in operator", true, "Collaboration", true],
    ["a guest", false, "Templates", true],
  ])("for %s the %s step highlights its entry: %s", async (_, signedIn, title, highlighted) => {
    if (signedIn) storeAccount("org-a", "owner");
    await renderShell();
    while (within(tour()!).queryByRole("heading", { name: title }) === null) press("ArrowRight");
    expect(within(tour()!).queryByTestId("tour-highlight") !== null).toBe(highlighted);
    // A centred card has no place of its own.
    expect(screen.getByTestId("tour-card").style.left === "").toBe(!highlighted);
  });
});

describe("crash-report dialog", () => {
  it("comes before the tour, shows the report on request, and Dismiss deletes it once", async () => {
    let settle = (_: null) => {};
    const invoke = hostWithReport(REPORT, () => new Promise((resolve) => (settle = resolve)));
    await renderShell();
    const dialog = await screen.findByRole("alertdialog", { name: CRASH_TITLE });
    expect(tour()).toBeNull();

    fireEvent.click(within(dialog).getByRole("button", { name: "Review report" }));
    for (const text of ["When", "Version", "0.22.10", "System", "linux", REPORT.summary])
      expect(within(dialog).getByText(text)).toBeTruthy();
    expect(within(dialog).getByTestId("crash-technical-detail").textContent).toBe(
      REPORT.technicalDetail,
    );
    fireEvent.click(within(dialog).getByRole("button", { name: "Hide report" }));
    expect(within(dialog).queryByText("linux")).toBeNull();

    // Closes without waiting for the deletion.
    fireEvent.click(within(dialog).getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(
      invoke.mock.calls.filter(([name]) => name === "delete_pending_crash_report"),
    ).toHaveLength(1);
    expect(tourCounter()).toBe("Koravent tour · 1 of 13");
    settle(null);
  });

  it.each([
    ["Delete report", "deleted"],
    ["Delete report", "refused"],
    ["Dismiss", "refused"],
  ])("%s closes it when the deletion is %s, and says nothing", async (button, outcome) => {
    const invoke = hostWithReport(
      REPORT,
      outcome === "deleted"
        ? async () => null
        : async () => {
            throw "Koravent could not delete the diagnostic report.";
          },
    );
    await renderShell();
    const dialog = await screen.findByRole("alertdialog", { name: CRASH_TITLE });
    fireEvent.click(within(dialog).getByRole("button", { name: button }));
    await act(async () => {});
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.queryByText("Koravent could not delete the diagnostic report.")).toBeNull();
    expect(
      invoke.mock.calls.filter(([name]) => name === "delete_pending_crash_report"),
    ).toHaveLength(1);
  });

  it.each([
    ["no pending report", () => hostWithReport(null)],
    ["a host that cannot say", () => stubDesktopHost(async () => Promise.reject("refused"))],
    ["a plain browser", () => undefined],
  ])("shows nothing with %s, and the tour opens", async (_, host) => {
    host();
    await renderShell();
    expect(await screen.findByRole("dialog", { name: "Koravent guided tour" })).toBeTruthy();
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
