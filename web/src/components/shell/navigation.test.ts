import { beforeEach, describe, expect, it } from "vitest";
import { isCurrentEntry, isGuestLockedPath, navigationEntries } from "./navigation";
import { returnBannerTarget } from "./returnBanner";
import { readSidebarCollapsed, writeSidebarCollapsed } from "./sidebarCollapsed";

describe("navigation entries", () => {
  it("lists the twelve entries in order with their tour targets", () => {
    expect(navigationEntries.map((entry) => [entry.label, entry.path, entry.tourTarget])).toEqual([
      ["Home", "/", "home"],
      ["Quick Timer", "/quick-timer", "quick-timer"],
      ["Rooms", "/rooms", "rooms"],
      ["Quiz", "/quiz", "quiz"],
      ["Programmes", "/programmes", "programmes"],
      ["Templates", "/templates", "templates"],
      ["Collaboration", "/collaboration", "collaboration"],
      ["Outputs", "/outputs", "outputs"],
      ["Activity", "/activity", "activity"],
      ["Reports", "/reports", "reports"],
      ["Help & FAQ", "/help", "help"],
      ["Settings", "/settings", "settings"],
    ]);
  });

  it.each([
    ["/", "/", true],
    ["/", "/quick-timer", false],
    ["/programmes", "/programmes", true],
    ["/programmes", "/programmes/", true],
    ["/programmes", "/programmes/abc", true],
    ["/programmes", "/programmes/abc/live", true],
    ["/programmes", "/programmes-old", false],
    ["/quiz", "/quiz-display", false],
    ["/templates", "/programmes/templates", false],
  ])("entry %s is current on %s: %s", (entryPath, locationPath, current) => {
    expect(isCurrentEntry(entryPath, locationPath)).toBe(current);
  });

  it.each([
    ["/collaboration", true],
    ["/collaboration/room", true],
    ["/collaborations", false],
    ["/settings", false],
  ])("%s is guest-locked: %s", (path, locked) => {
    expect(isGuestLockedPath(path)).toBe(locked);
  });
});

describe("return banner", () => {
  it.each([
    { idle: true, programme: null, path: "/", target: null },
    { idle: false, programme: null, path: "/", target: ["Live Timer", "Return to Timer", "/live"] },
    { idle: false, programme: null, path: "/live", target: null },
    {
      idle: false,
      programme: null,
      path: "/live/extra",
      target: ["Live Timer", "Return to Timer", "/live"],
    },
    {
      idle: true,
      programme: "p1",
      path: "/live",
      target: ["Live Programme", "Return to Programme", "/programmes/p1/live"],
    },
    { idle: false, programme: "p1", path: "/programmes/p1/live", target: null },
    {
      idle: false,
      programme: "p1",
      path: "/programmes/p2/live",
      target: ["Live Programme", "Return to Programme", "/programmes/p1/live"],
    },
  ])(
    "timer idle $idle, live programme $programme, at $path",
    ({ idle, programme, path, target }) => {
      const result = returnBannerTarget(idle, programme, path);
      expect(result === null ? null : [result.title, result.button, result.to]).toEqual(target);
    },
  );
});

describe("sidebar collapsed flag", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    [null, false],
    ["true", true],
    ["false", false],
    ["TRUE", false],
    ["1", false],
    ["", false],
  ])("stored %s reads as collapsed %s", (stored, collapsed) => {
    if (stored !== null) localStorage.setItem("koravent.sidebar.collapsed", stored);
    expect(readSidebarCollapsed()).toBe(collapsed);
  });

  it("writes the bare words", () => {
    writeSidebarCollapsed(true);
    expect(localStorage.getItem("koravent.sidebar.collapsed")).toBe("true");
    writeSidebarCollapsed(false);
    expect(localStorage.getItem("koravent.sidebar.collapsed")).toBe("false");
  });
});
