import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const T0 = new Date("2026-03-08T10:00:00").getTime();
const OUTPUT = "koravent-output-stage-display";

// A newly opened window: the guard, the run check and every store fresh, over the same storage.
async function openWindow() {
  vi.resetModules();
  const [guard, appRun, live, programmes, timer, reports, outputs, unsaved] = await Promise.all([
    import("./QuitGuard"),
    import("../../lib/appRun"),
    import("../../stores/liveSessionStore"),
    import("../../stores/programmeStore"),
    import("../../stores/timerStore"),
    import("../../stores/serviceReports"),
    import("../../stores/outputsStore"),
    import("../../lib/unsavedChanges"),
  ]);
  return {
    ...guard,
    ...appRun,
    ...live,
    ...programmes,
    ...timer,
    ...reports,
    ...outputs,
    ...unsaved,
  };
}
type Window = Awaited<ReturnType<typeof openWindow>>;

// The desktop host's bridge as this window sees it. `calls` lists the commands in order; at
// quit_app it also notes what was still live.
function installHost(label: string, runId: string | null) {
  const calls: string[] = [];
  const atQuit: { sessionStatus?: string; timerLive?: boolean } = {};
  const closeListeners = new Set<(payload: unknown) => void>();
  let w: Window | undefined;
  let quitRefusals = 0;
  window.__KORAVENT_HOST__ = {
    label,
    async invoke(command: string, args?: { label?: string }) {
      calls.push(args?.label ? `${command} ${args.label}` : command);
      switch (command) {
        case "app_run_id":
          if (runId === null) throw "no run id";
          return runId;
        case "window:get_all_windows":
          return ["main", OUTPUT];
        case "quit_app":
          if (quitRefusals > 0) {
            quitRefusals -= 1;
            throw "the host would not quit";
          }
          atQuit.sessionStatus = w?.getLiveSession()?.status;
          atQuit.timerLive = w?.getTimerSnapshot().live;
          return null;
        default:
          return null;
      }
    },
    listen(event: string, handler: (payload: unknown) => void) {
      if (event === "window:close-requested") closeListeners.add(handler);
      return () => closeListeners.delete(handler);
    },
  };
  return {
    calls,
    atQuit,
    attach: (window: Window) => (w = window),
    refuseQuitOnce: () => (quitRefusals = 1),
    listening: () => closeListeners.size > 0,
    requestClose: () => act(() => closeListeners.forEach((handler) => handler(null))),
  };
}

// A session of a two-item programme started at T0 and last written at T0 + 90 s.
function liveProgramme(w: Window) {
  const programme = w.programmeStore.create({
    name: "Sunday Service",
    items: [
      { title: "Welcome", durationSeconds: 300 },
      { title: "Sermon", durationSeconds: 1800 },
    ],
  });
  w.liveSessionStore.start(programme);
  vi.setSystemTime(T0 + 90_000);
  w.liveSessionStore.adjust(60);
}

function storedSession(w: Window) {
  w.ensureLiveSessionLoaded();
  return w.getLiveSession();
}

const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  vi.useFakeTimers({ now: T0 });
});
afterEach(() => {
  cleanup();
  delete window.__KORAVENT_HOST__;
  vi.useRealTimers();
});

describe("checkAppRun", () => {
  it.each([
    ["the same run (a reload)", "run-1", "live"],
    ["a new run", "run-0", "completed"],
    ["the first run of the installation", null, "completed"],
  ])("after %s", async (_name, stored, status) => {
    const before = await openWindow();
    liveProgramme(before);
    const lastWrite = before.getLiveSession()!.updatedAt;
    if (stored !== null) localStorage.setItem("koravent.desktop.app-run.v1", stored);
    installHost("main", "run-1");

    vi.setSystemTime(T0 + 3_600_000);
    const w = await openWindow();
    await w.checkAppRun();

    expect(storedSession(w)?.status).toBe(status);
    expect(localStorage.getItem("koravent.desktop.app-run.v1")).toBe("run-1");
    if (status === "completed") {
      // Ended at its last write, not when the program came back.
      expect(w.getLiveSession()?.actualEnd).toBe(lastWrite);
      expect(w.getServiceReports()).toHaveLength(1);
    }
  });

  it("on a new run ends a live timer and every blackout", async () => {
    const before = await openWindow();
    before.ensureTimerStarted();
    before.timerStore.start(600);
    before.ensureOutputsStarted();
    before.outputStore.setBlackout(before.STAGE_DISPLAY_ID, true);
    installHost("main", "run-2");

    const w = await openWindow();
    await w.checkAppRun();
    expect(w.getTimerSnapshot().live).toBe(false);
    expect(w.getOutputsState().outputs.every((output) => !output.blackout)).toBe(true);
  });

  it("fails with the host's text and ends nothing when the run id cannot be read", async () => {
    const before = await openWindow();
    liveProgramme(before);
    installHost("main", null);
    const w = await openWindow();
    await expect(w.checkAppRun()).rejects.toBe("no run id");
    expect(storedSession(w)?.status).toBe("live");
  });
});

describe("QuitGuard", () => {
  async function mountGuard(label: string, runId: string | null = "run-1") {
    const host = installHost(label, runId);
    const w = await openWindow();
    host.attach(w);
    const view = render(<w.QuitGuard />);
    await settle();
    return { host, w, view };
  }

  it("quits at once with nothing live: displays first, then the host", async () => {
    const { host } = await mountGuard("main");
    expect(host.listening()).toBe(true);
    host.requestClose();
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(host.calls.slice(host.calls.indexOf("window:get_all_windows"))).toEqual([
      "window:get_all_windows",
      `window:close ${OUTPUT}`,
      "quit_app",
    ]);
  });

  it("asks while the timer runs, keeps the program open, or ends the session and quits", async () => {
    localStorage.setItem("koravent.desktop.app-run.v1", "run-1");
    const { host, w } = await mountGuard("main");
    act(() => liveProgramme(w));

    host.requestClose();
    let dialog = screen.getByRole("dialog", {
      name: "End the current session and quit?",
    });
    expect(
      within(dialog).getByText(
        "Koravent is still timing. Quitting will end the current timer, close every display, and finish the active programme session.",
      ),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Keep Koravent Open" }));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(host.calls).not.toContain("quit_app");
    expect(w.getActiveLiveSession()).not.toBeNull();

    host.requestClose();
    dialog = screen.getByRole("dialog");
    fireEvent.click(within(dialog).getByRole("button", { name: "End Session & Quit" }));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(host.atQuit).toEqual({
      sessionStatus: "completed",
      timerLive: false,
    });
    expect(w.getServiceReports()).toHaveLength(1);
    expect(host.calls.slice(-2)).toEqual([`window:close ${OUTPUT}`, "quit_app"]);
  });

  it("still guards the close when the run id cannot be read", async () => {
    const { host } = await mountGuard("main", null);
    expect(host.listening()).toBe(true);
  });

  it("does nothing in other windows", async () => {
    const { host } = await mountGuard(OUTPUT);
    expect(host.listening()).toBe(false);
    expect(host.calls).toEqual([]);
  });

  it("leaves no listener behind, also when it goes away while still installing", async () => {
    const mounted = await mountGuard("main");
    mounted.view.unmount();
    expect(mounted.host.listening()).toBe(false);

    const host = installHost("main", "run-1");
    const w = await openWindow();
    render(<w.QuitGuard />).unmount();
    await settle();
    expect(host.listening()).toBe(false);
  });

  it("asks before unsaved edits are dropped, keeps them, or discards them and goes on", async () => {
    localStorage.setItem("koravent.desktop.app-run.v1", "run-1");
    const { host, w } = await mountGuard("main");
    let edited = true;
    const stopGuarding = w.guardUnsavedChanges(() => edited);
    const quits = () => host.calls.filter((call) => call === "quit_app").length;

    host.requestClose();
    let dialog = screen.getByRole("dialog", { name: "Discard unsaved changes?" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Keep Editing" }));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(quits()).toBe(0);
    expect(edited).toBe(true);

    // With the timer live, discarding leads to the question about the session.
    act(() => liveProgramme(w));
    host.requestClose();
    dialog = screen.getByRole("dialog", { name: "Discard unsaved changes?" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Discard" }));
    dialog = screen.getByRole("dialog", { name: "End the current session and quit?" });
    fireEvent.click(within(dialog).getByRole("button", { name: "End Session & Quit" }));
    await settle();
    expect(quits()).toBe(1);
    expect(host.atQuit).toEqual({ sessionStatus: "completed", timerLive: false });

    // Nothing live: discarding quits at once.
    host.requestClose();
    fireEvent.click(screen.getByRole("button", { name: "Discard" }));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(quits()).toBe(2);

    edited = false;
    host.requestClose();
    await settle();
    expect(quits()).toBe(3);
    stopGuarding();
  });

  it("tells in the window when the host does not quit, and quits on the next close", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    localStorage.setItem("koravent.desktop.app-run.v1", "run-1");
    const { host, w } = await mountGuard("main");
    act(() => liveProgramme(w));
    host.refuseQuitOnce();

    host.requestClose();
    fireEvent.click(screen.getByRole("button", { name: "End Session & Quit" }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(
      "Koravent could not quit. Close the window again to retry.",
    );
    expect(consoleError).toHaveBeenCalledWith("[Koravent] Quit failed:", "the host would not quit");
    expect(w.getLiveSession()?.status).toBe("completed");

    // The session has ended already: the next close quits without asking.
    host.requestClose();
    expect(screen.queryByRole("alert")).toBeNull();
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(host.calls.filter((call) => call === "quit_app")).toHaveLength(2);
  });
});
