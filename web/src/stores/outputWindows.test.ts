import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  closeAllOutputWindows,
  closeOutputWindow,
  listMonitors,
  openOutputWindow,
} from "./outputWindows";

// A host bridge with a window list and monitors, recording every command.
function fakeHost(windows: string[], monitors: { x: number; y: number }[] = [{ x: 0, y: 0 }]) {
  const calls: [string, Record<string, unknown>][] = [];
  const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
    calls.push([command, args]);
    switch (command) {
      case "window:available_monitors":
        return monitors.map(({ x, y }) => ({
          name: "Monitor",
          scaleFactor: 1,
          position: { x, y },
          size: { width: 1920, height: 1080 },
          primary: x === 0 && y === 0,
        }));
      case "window:get_all_windows":
        return [...windows];
      case "window:close":
        if (args.label === "koravent-output-broken") throw "window not found";
        windows.splice(windows.indexOf(args.label as string), 1);
        return null;
      default:
        return null;
    }
  });
  window.__KORAVENT_HOST__ = { invoke, label: "main", listen: () => () => {} };
  const named = (name: string) => calls.filter(([command]) => command === name);
  return { calls, named, windows };
}

beforeEach(() => void vi.spyOn(console, "info").mockImplementation(() => {}));
afterEach(() => delete window.__KORAVENT_HOST__);

describe("output windows in the desktop program", () => {
  it("creates a fullscreen window on the assigned monitor, in logical units", async () => {
    const host = fakeHost(
      ["main"],
      [
        { x: 0, y: 0 },
        { x: 1920, y: 0 },
      ],
    );
    await expect(
      openOutputWindow("/display?output=hall", "monitor-1920-0", "Hall"),
    ).resolves.toEqual({
      label: "koravent-output-hall",
    });
    expect(host.named("webview:create_webview_window")).toEqual([
      [
        "webview:create_webview_window",
        {
          label: "koravent-output-hall",
          url: "/display?output=hall",
          title: "Koravent — Stage Display",
          x: 1920,
          y: 0,
          width: 1920,
          height: 1080,
          resizable: false,
          decorations: false,
          fullscreen: true,
          transparent: true,
          backgroundColor: "#00000000",
        },
      ],
    ]);
  });

  it("focuses an open window and creates nothing", async () => {
    const host = fakeHost(["main", "koravent-output-stage-display"]);
    await openOutputWindow("/display");
    expect(host.named("window:set_focus")).toEqual([
      ["window:set_focus", { label: "koravent-output-stage-display" }],
    ]);
    expect(host.named("webview:create_webview_window")).toEqual([]);
  });

  it("refuses a monitor that is not listed and creates no window", async () => {
    const host = fakeHost(["main"]);
    await expect(openOutputWindow("/display", "monitor-3840-0")).rejects.toBe(
      "Assigned monitor is not currently available: monitor-3840-0",
    );
    expect(host.named("webview:create_webview_window")).toEqual([]);
  });

  it("closes one output's window only when it is open", async () => {
    const host = fakeHost(["main", "koravent-output-quiz"]);
    await closeOutputWindow("stage-display");
    expect(host.named("window:close")).toEqual([]);
    await closeOutputWindow("quiz");
    expect(host.windows).toEqual(["main"]);
  });

  it("closes every output window, the quiz display too, past single failures", async () => {
    const host = fakeHost([
      "main",
      "koravent-output-stage-display",
      "koravent-output-broken",
      "koravent-output-quiz",
    ]);
    await closeAllOutputWindows();
    expect(host.windows).toEqual(["main", "koravent-output-broken"]);
  });
});

describe("in a plain browser", () => {
  it("lists no monitors and closes nothing", async () => {
    await expect(listMonitors()).resolves.toEqual([]);
    await expect(closeAllOutputWindows()).resolves.toBeUndefined();
  });
});
