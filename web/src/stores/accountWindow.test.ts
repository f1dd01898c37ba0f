import { afterEach, describe, expect, it } from "vitest";
import { isAccountMainWindow } from "./accountWindow";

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
