import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { TIMER_STORAGE_KEY } from "../../stores/timerEngine";
import { initialTimerSnapshot } from "../../stores/timerSnapshot";

afterEach(() => {
  cleanup();
  localStorage.clear();
});

// A reload of the live console while the countdown runs: the page must stay on the console.
it("opens on a running countdown without leaving for the set-up page", async () => {
  const now = Date.now();
  localStorage.setItem(
    TIMER_STORAGE_KEY,
    JSON.stringify({
      ...initialTimerSnapshot,
      sessionId: "dv-test",
      revision: 3,
      updatedAt: now,
      originalDuration: 600,
      storedRemaining: 600,
      startedAt: now,
      endsAt: now + 600_000,
      live: true,
    }),
  );
  // The stores read storage when first used, so they are loaded after it is written.
  const { createAppRouter } = await import("../../router");
  const history = createMemoryHistory({ initialEntries: ["/live"] });
  render(<RouterProvider router={createAppRouter({ history })} />);

  expect(await screen.findByRole("button", { name: "Pause" })).toBeTruthy();
  expect(history.location.pathname).toBe("/live");
});
