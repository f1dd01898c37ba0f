import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppRouter } from "./router";
import {
  ensureLiveSessionLoaded,
  getActiveLiveSession,
  liveSessionStore,
} from "./stores/liveSessionStore";
import { currentClockTime, programmeStore, todayDate } from "./stores/programmeStore";
import { dismissScheduleNotice } from "./stores/scheduleWatcher";
import { timerStore } from "./stores/timerStore";

// The home page fails to render, as any page might.
vi.mock("./components/home/HomePage", () => ({
  HomePage: () => {
    throw new Error("render failed");
  },
}));

// A ready Auto Start programme due this minute, and the window opened at the path.
function openAt(path: string) {
  const now = Date.now();
  const due = programmeStore.create({
    name: "Sunday Service",
    date: todayDate(now),
    startTime: currentClockTime(now),
    items: [{ title: "Welcome", durationSeconds: 600 }],
  });
  programmeStore.update(due.id, { status: "ready", autoStart: true });
  const router = createAppRouter({ history: createMemoryHistory({ initialEntries: [path] }) });
  render(<RouterProvider router={router} />);
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  // The stores live on between tests: each starts with nothing live and no notice.
  liveSessionStore.endProgramme();
  timerStore.shutdown();
  dismissScheduleNotice();
});

describe("the schedule watcher at the root", () => {
  it.each([
    ["the not-found page", "/no-such-page", "Page not found"],
    ["the error page", "/", "This page didn't load"],
  ])("keeps starting programmes while %s shows", async (_name, path, heading) => {
    openAt(path);
    expect(await screen.findByRole("heading", { name: heading })).toBeTruthy();
    await waitFor(() => expect(getActiveLiveSession()?.programmeName).toBe("Sunday Service"));
    expect(screen.getByRole("status").textContent).toContain(
      "Sunday Service started automatically.",
    );
  });

  it("starts nothing from a display window", async () => {
    openAt("/display?output=stage-display");
    await waitFor(() => expect(document.title).toBe("Stage Display — Koravent"));
    // Longer than one check of an operator window.
    await new Promise((resolve) => setTimeout(resolve, 1200));
    ensureLiveSessionLoaded();
    expect(getActiveLiveSession()).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });
});
