import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ShellAccount } from "./components/shell/places";
import { createAppRouter } from "./router";

// What the account gate would report; each test sets its own.
const account = vi.hoisted(() => ({ mode: "authenticated" as ShellAccount["mode"] }));

vi.mock("./components/shell/places", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./components/shell/places")>()),
  useShellAccount: () => ({ mode: account.mode, rememberedAccount: false, showSignIn: () => {} }),
}));

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => {
  cleanup();
  delete window.__KORAVENT_HOST__;
});

describe("the room bridge at the root", () => {
  it.each([
    ["main", "authenticated", true],
    ["main", "guest", false],
    ["koravent-output-1", "authenticated", false],
  ] as const)("in window %s while %s asks for the room: %s", async (label, mode, asks) => {
    account.mode = mode;
    const invoke = vi.fn(async (command: string) =>
      command === "get_collaboration_room" ? null : undefined,
    );
    window.__KORAVENT_HOST__ = { invoke, label, listen: () => () => {} };
    const router = createAppRouter({ history: createMemoryHistory({ initialEntries: ["/"] }) });
    render(<RouterProvider router={router} />);
    await screen.findByRole("navigation", { name: "Main" });

    expect(invoke.mock.calls.some(([command]) => command === "get_collaboration_room")).toBe(asks);
  });
});
