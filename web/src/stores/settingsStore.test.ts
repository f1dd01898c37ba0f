import { renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

async function freshStores() {
  vi.resetModules();
  const settings = await import("./settingsStore");
  const timer = await import("./timerStore");
  return { ...settings, ...timer };
}

const storeSettings = (settings: Record<string, unknown>) =>
  localStorage.setItem(
    "koravent.settings.v1",
    JSON.stringify({ revision: 2, updatedAt: 5, settings }),
  );

beforeEach(() => localStorage.clear());

describe("settings store in a window", () => {
  it("shows the defaults first, then the stored settings once started", async () => {
    storeSettings({ tickerSpeed: "fast" });
    const { useSettings } = await freshStores();
    const renders: { ready: boolean; tickerSpeed: string }[] = [];
    renderHook(() => {
      const { settings, ready } = useSettings();
      renders.push({ ready, tickerSpeed: settings.tickerSpeed });
    });
    expect(renders[0]).toEqual({ ready: false, tickerSpeed: "normal" });
    expect(renders.at(-1)).toEqual({ ready: true, tickerSpeed: "fast" });
  });

  it("feeds the operator's custom thresholds to a timer started before any settings page opened", async () => {
    storeSettings({ warningMode: "custom", customAmberAt: 240, customBlinkAt: 60 });
    const { timerStore, getTimerSnapshot } = await freshStores();
    timerStore.start(600);
    expect(getTimerSnapshot()).toMatchObject({
      warningMode: "custom",
      customAmberAt: 240,
      customBlinkAt: 60,
    });
  });

  it("formats times of day in the chosen format unless told otherwise", async () => {
    storeSettings({ timeFormat: "12h" });
    const { ensureSettingsStarted, formatTimeOfDay, formatClockText, formatInstantTime } =
      await freshStores();
    ensureSettingsStarted();
    expect(formatTimeOfDay(13, 0)).toBe("1:00 PM");
    expect(formatTimeOfDay(13, 0, "24h")).toBe("13:00");
    expect(formatClockText("09:05")).toBe("9:05 AM");
    expect(formatInstantTime(undefined)).toBe("—");
  });
});
