import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppRouter } from "../../router";
import { setGuest, storeAccount } from "../../test/account";

// What the media inbox would report; each test sets its own.
const shellPlaces = vi.hoisted(() => ({ badgeCount: 0 }));

vi.mock("./places", () => ({
  useRequestBadgeCount: () => shellPlaces.badgeCount,
  useLiveProgrammeId: () => null,
}));

vi.mock("../../stores/accountClient", async (importOriginal) =>
  (await import("../../test/account")).confirmingAccountClient(await importOriginal()),
);

function renderAt(path: string) {
  const router = createAppRouter({ history: createMemoryHistory({ initialEntries: [path] }) });
  render(<RouterProvider router={router} />);
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  shellPlaces.badgeCount = 0;
});
afterEach(cleanup);

describe("request badge", () => {
  it.each([
    [0, null],
    [3, "3"],
  ])("with %s inbox items shows %s on Collaboration", async (count, badge) => {
    storeAccount("org-a", "owner");
    shellPlaces.badgeCount = count;
    renderAt("/");
    const nav = await screen.findByRole("navigation", { name: "Main" });
    const link = nav.querySelector('[data-tour="collaboration"]');
    expect(link?.textContent).toBe(badge === null ? "Collaboration" : `Collaboration${badge}`);
  });
});

describe("guest lock", () => {
  it.each([
    [false, "Sign in to use Collaboration", "Sign in to use this feature", "Sign in", "Sign up"],
    [
      true,
      "Return to your account to use Collaboration",
      "Return to your account",
      "Return to account",
      "Sign in",
    ],
  ])("remembered account %s", async (remembered, entryTitle, heading, unlock, accountTab) => {
    if (remembered) {
      storeAccount("org-a", "owner");
      setGuest(true);
    }
    renderAt("/collaboration");
    const nav = await screen.findByRole("navigation", { name: "Main" });
    expect(nav.querySelector('[data-tour="collaboration"]')).toBeNull();
    expect(within(nav).getByTitle(entryTitle).tagName).toBe("BUTTON");

    const main = screen.getByRole("main");
    expect(within(main).getByRole("heading", { name: heading })).toBeTruthy();
    expect(
      within(main).getByText("Your offline programmes and timers remain available."),
    ).toBeTruthy();
    expect(within(main).queryByText("Collaboration", { selector: "h1" })).toBeNull();

    fireEvent.click(within(main).getByRole("button", { name: unlock }));
    const dialog = screen.getByRole("dialog", { name: "This feature is locked" });
    fireEvent.click(within(dialog).getByRole("button", { name: unlock }));
    expect(screen.queryByRole("dialog", { name: "This feature is locked" })).toBeNull();
    const accountDialog = screen.getByRole("dialog", { name: "Connect your account" });
    expect(
      within(accountDialog).getByRole("tab", { name: accountTab }).getAttribute("aria-selected"),
    ).toBe("true");
  });

  it("the locked entry's dialog names the feature and closes on Stay offline", async () => {
    renderAt("/");
    const nav = await screen.findByRole("navigation", { name: "Main" });
    fireEvent.click(within(nav).getByTitle("Sign in to use Collaboration"));
    const dialog = screen.getByRole("dialog", { name: "Collaboration is locked" });
    expect(
      within(dialog).getByText("Sign in while connected to the internet to unlock this feature."),
    ).toBeTruthy();
    expect(
      within(dialog).getByText("Collaboration also requires an internet connection."),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Stay offline" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("an authenticated operator gets the page itself", async () => {
    storeAccount("org-a", "operator");
    renderAt("/collaboration");
    expect(await screen.findByRole("heading", { name: "Collaboration", level: 1 })).toBeTruthy();
  });
});
