import { afterEach, describe, expect, it, vi } from "vitest";
import { isAccountMainWindow, REFRESH_LOCK_NAME, underRefreshLock } from "./accountWindow";

afterEach(() => {
  delete window.__KORAVENT_HOST__;
  window.history.replaceState(null, "", "/");
});

describe("the window that checks the account", () => {
  it.each([
    ["the desktop's main window", "main", "/display", true],
    ["a desktop output window", "koravent-output-1", "/", false],
    ["a browser page", null, "/programmes", true],
    ["a browser display", null, "/display", false],
    ["a browser quiz display", null, "/quiz-display/", false],
    ["a browser room display", null, "/room-display", false],
  ])("%s", (_case, label, path, main) => {
    if (label !== null) {
      window.__KORAVENT_HOST__ = { invoke: async () => null, label, listen: () => () => {} };
    }
    window.history.replaceState(null, "", path);
    expect(isAccountMainWindow()).toBe(main);
  });
});

describe("the refresh lock", () => {
  it("runs the refresh under the shared lock where the page offers Web Locks", async () => {
    const names: string[] = [];
    const locks = {
      request: (name: string, work: () => Promise<unknown>) => {
        names.push(name);
        return work();
      },
    };
    vi.spyOn(navigator, "locks", "get").mockReturnValue(locks as unknown as LockManager);
    expect(await underRefreshLock(async () => "refreshed")).toBe("refreshed");
    expect(names).toEqual([REFRESH_LOCK_NAME]);
  });

  it.each([
    ["missing", undefined],
    ["null", null],
  ])("runs the refresh at once where the lock manager is %s", async (_case, locks) => {
    vi.spyOn(navigator, "locks", "get").mockReturnValue(locks as unknown as LockManager);
    expect(await underRefreshLock(async () => "refreshed")).toBe("refreshed");
  });
});
