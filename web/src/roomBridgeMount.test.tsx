import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppRouter } from "./router";
import { setGuest, storeAccount } from "./test/account";

vi.mock("./stores/accountClient", async (importOriginal) =>
  (await import("./test/account")).confirmingAccountClient(await importOriginal()),
);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => {
  cleanup();
  delete window.__KORAVENT_HOST__;
});

describe("the room bridge under the account gate", () => {
  it.each([
    ["main", "signed in", "authenticated", true],
    ["main", "a guest", "guest", false],
    ["main", "signed out", "guest", false],
    ["koravent-output-1", "signed in", "authenticated", false],
  ] as const)(
    "in window %s while %s (%s) asks for the room: %s",
    async (label, who, mode, asks) => {
      if (who !== "signed out") storeAccount("org-a", "operator");
      if (who === "a guest") setGuest(true);
      const invoke = vi.fn(async (command: string) =>
        command === "get_collaboration_room" ? null : undefined,
      );
      window.__KORAVENT_HOST__ = { invoke, label, listen: () => () => {} };
      const router = createAppRouter({ history: createMemoryHistory({ initialEntries: ["/"] }) });
      render(<RouterProvider router={router} />);
      const nav = await screen.findByRole("navigation", { name: "Main" });
      // The gate has settled on its mode once the shell shows Collaboration open or locked.
      const collaborationOpen = () => nav.querySelector('[data-tour="collaboration"]') !== null;
      await waitFor(() => expect(collaborationOpen()).toBe(mode === "authenticated"));
      // The room code is a chunk of its own: once it is loaded, a window that mounts it has
      // asked within a render, so a window that has not asked by then never will.
      await act(() => import("./components/account/MainWindowRoomSenders"));
      const asked = () =>
        invoke.mock.calls.some(([command]) => command === "get_collaboration_room");
      await waitFor(() => expect(asked()).toBe(asks));
    },
  );
});
