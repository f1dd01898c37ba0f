import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { storeRunningTimer } from "../../test/timer";

beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function renderData() {
  const { DataSection } = await import("./DataSection");
  render(<DataSection />);
}

const choose = (text: string) =>
  fireEvent.change(screen.getByLabelText("Choose Koravent backup"), {
    target: { files: [new File([text], "Koravent-backup.json", { type: "application/json" })] },
  });

describe("the Data section", () => {
  it("shows a damaged file's text and changes nothing", async () => {
    localStorage.setItem("koravent.programmes.v1", "[]");
    await renderData();
    choose('{"product":"Koravent","schemaVersion":1,"data":{"koravent.reports.v1":"["}}');
    const alert = await screen.findByText(
      "This backup contains damaged data and was not imported.",
    );
    expect(alert.getAttribute("role")).toBe("alert");
    expect(screen.queryByText("Restore this Koravent backup?")).toBeNull();
    expect(localStorage.getItem("koravent.programmes.v1")).toBe("[]");
  });

  it("asks before restoring and drops the pending backup on Cancel", async () => {
    await renderData();
    choose(
      JSON.stringify({
        product: "Dravemil",
        schemaVersion: 1,
        appVersion: "2.9.1",
        exportedAt: "2026-03-01T09:30:15.120Z",
        data: {},
      }),
    );
    await screen.findByText("Restore this Koravent backup?");
    expect(screen.getByText(/with Koravent 2\.9\.1\. Current saved programmes/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByText("Restore this Koravent backup?")).toBeNull();
  });

  it("while the timer runs, refuses restore and clear but still saves", async () => {
    storeRunningTimer(Date.now(), 600, 300);
    await renderData();
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Restore backup" }).disabled).toBe(
      true,
    );
    expect(screen.getByText("End the active session before restoring.")).toBeTruthy();
    expect(screen.getByText("End the active session before clearing Koravent data.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Clear local data" })).toBeNull();
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Save backup" }).disabled).toBe(
      false,
    );
  });

  it("clears only after the confirmation", async () => {
    await renderData();
    fireEvent.click(screen.getByRole("button", { name: "Clear local data" }));
    expect(screen.getByText("Clear all local data?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByText("Clear all local data?")).toBeNull();
  });

  it("resets the preferences at once, says so for 2.5 seconds and keeps the programmes", async () => {
    vi.useFakeTimers();
    localStorage.setItem("koravent.programmes.v1", "[]");
    const { defaultMessagePresets, ensureSettingsStarted, getSettings, settingsStore } =
      await import("../../stores/settingsStore");
    ensureSettingsStarted();
    settingsStore.update({ defaultQuickTimerSeconds: 600, messagePresets: ["AMEN"] });
    await renderData();
    fireEvent.click(screen.getByRole("button", { name: "Reset settings to default" }));
    expect(getSettings()).toMatchObject({
      defaultQuickTimerSeconds: 1200,
      messagePresets: defaultMessagePresets,
    });
    expect(localStorage.getItem("koravent.programmes.v1")).toBe("[]");
    expect(screen.getByText("Settings restored")).toBeTruthy();
    act(() => vi.advanceTimersByTime(2_499));
    expect(screen.getByText("Settings restored")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText("Settings restored")).toBeNull();
  });
});
