import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createAppRouter } from "../../router";
import { ACTIVITY_STORAGE_KEY, activityCsv, type ActivityEntry } from "../../stores/activityLog";
import { activityEntry } from "../../test/activityEntry";
import { captureDownloads, stubDesktopHost } from "../../test/desktopHost";
import { writtenByAnotherWindow } from "../../test/otherWindow";

const T0 = Date.UTC(2026, 2, 1, 9, 0);
const log = [
  activityEntry("t", {}),
  activityEntry("p", {
    occurredAt: T0 + 60_000,
    category: "programme",
    action: "Programme launched",
    detail: "Sunday Service started",
  }),
  activityEntry("c", {
    occurredAt: T0 + 120_000,
    category: "collaboration",
    action: "Request approved",
    detail: "-2 minutes",
    actor: "Stage Manager",
  }),
];

async function openActivity(entries: ActivityEntry[]) {
  // The store follows other windows' writes, which is how each test puts its log in place.
  writtenByAnotherWindow(ACTIVITY_STORAGE_KEY, entries);
  const router = createAppRouter({
    history: createMemoryHistory({ initialEntries: ["/activity"] }),
  });
  render(<RouterProvider router={router} />);
  await screen.findByRole("heading", { name: "Activity" });
}

// The page's own buttons: a guest's sidebar also holds a locked "Collaboration" entry.
const button = (name: string) => within(screen.getByRole("main")).getByRole("button", { name });
const shownActions = () =>
  screen.queryAllByTestId("activity-entry").map((row) => row.querySelector("p")?.textContent);

afterEach(cleanup);

describe("the activity page", () => {
  it("filters by category and search, newest first, with the instant on each row", async () => {
    await openActivity(log);
    expect(shownActions()).toEqual(["Request approved", "Programme launched", "Timer started"]);
    const time = screen.getAllByTestId("activity-entry")[0]?.querySelector("time");
    expect(time?.getAttribute("datetime")).toBe("2026-03-01T09:02:00.000Z");

    fireEvent.change(screen.getByPlaceholderText("Search actions, details or people"), {
      target: { value: "started operator" },
    });
    expect(shownActions()).toEqual(["Programme launched"]);

    fireEvent.click(button("Quiz"));
    expect(button("Quiz").getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByText("No matching activity yet")).toBeTruthy();
    expect(screen.getByText("Actions will appear here.")).toBeTruthy();
    expect(button("Export CSV")).toHaveProperty("disabled", true);
  });

  it("saves what it shows into Downloads and names the file", async () => {
    const invoke = stubDesktopHost(async (command) =>
      command === "save_activity_log"
        ? "C:\\Users\\op\\Downloads\\Koravent-activity-log.csv"
        : null,
    );
    await openActivity(log);
    fireEvent.click(button("Collaboration"));
    fireEvent.click(button("Export CSV"));
    expect((await screen.findByRole("status")).textContent).toBe(
      "Saved in Downloads: Koravent-activity-log.csv",
    );
    expect(invoke).toHaveBeenCalledWith("save_activity_log", { content: activityCsv([log[2]!]) });
  });

  it("shows its own sentence when the export is refused", async () => {
    stubDesktopHost(async (command) => {
      if (command === "save_activity_log") throw "The activity report is not valid.";
      return null;
    });
    await openActivity(log);
    fireEvent.click(button("Export CSV"));
    expect((await screen.findByRole("status")).textContent).toBe(
      "Koravent could not export the activity log. Please try again.",
    );
  });

  it("downloads the shown log in a plain browser", async () => {
    const downloads = captureDownloads();
    await openActivity(log);
    fireEvent.click(button("Export CSV"));
    expect((await screen.findByRole("status")).textContent).toBe("Activity log downloaded.");
    expect(downloads.map(({ name, blob }) => [name, blob.type])).toEqual([
      ["Koravent-activity-log.csv", "text/csv;charset=utf-8"],
    ]);
    expect(await downloads[0]?.blob.text()).toBe(activityCsv([...log].reverse()));
  });

  it("clears the log only after its confirmation, keeping the filters", async () => {
    await openActivity(log);
    fireEvent.click(button("Timer"));
    fireEvent.click(button("Clear activity log"));
    expect(screen.getByText("Permanently clear the activity record?")).toBeTruthy();
    fireEvent.click(button("Cancel"));
    expect(shownActions()).toEqual(["Timer started"]);

    fireEvent.click(button("Clear activity log"));
    fireEvent.click(button("Clear log"));
    expect(screen.getByRole("status").textContent).toBe("Activity log cleared.");
    expect(screen.getByText("No matching activity yet")).toBeTruthy();
    expect(localStorage.getItem(ACTIVITY_STORAGE_KEY)).toBe("[]");
    expect(button("Timer").getAttribute("aria-pressed")).toBe("true");
    expect(button("Clear activity log")).toBeTruthy();
  });
});
