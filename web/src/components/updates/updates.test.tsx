import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { stubDesktopHost, stubDesktopHostWithEvents } from "../../test/desktopHost";
import { holdsAutomaticUpdate, holdsManualInstall } from "../../lib/updater";
import { UPDATE_PROGRESS_EVENT } from "../../lib/updaterBridge";
import { webUiVersion } from "../../lib/version";
import type { TimerState } from "../../stores/timerReadout";
import { SoftwareUpdatesSection } from "../settings/SoftwareUpdatesSection";
import { AutoUpdateDialog } from "./AutoUpdateDialog";
import { SidebarUpdateCheck } from "./SidebarUpdateCheck";

// What the timer and the live programme say; each test sets its own.
const activity = vi.hoisted(() => ({ automatic: false, manual: false }));
vi.mock("../../lib/useUpdateHold", () => ({ useUpdateHold: () => ({ ...activity }) }));
vi.mock("../settings/useSessionActive", () => ({ useSessionActive: () => activity.manual }));

const OFFER = { status: "available", version: "0.23.0", currentVersion: "0.22.10", body: "Fixes" };
const TITLE = "Koravent 0.23.0 is available";

// A host that offers OFFER and fails the named command.
function hostFailing(failing: string | null = null) {
  return stubDesktopHostWithEvents(async (command) => {
    if (command === failing) throw "refused";
    return command === "updater:check" ? OFFER : null;
  });
}
const texts = {
  automatic: "The update could not be installed. Check your internet connection and try again.",
  sidebar: "Couldn't install the update. Check your internet connection and try again.",
  settings: "Couldn't install the update. Check your connection and try again.",
};
const commands = (invoke: ReturnType<typeof vi.fn>) => invoke.mock.calls.map(([name]) => name);

beforeEach(() => {
  activity.automatic = false;
  activity.manual = false;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("automatic update dialog", () => {
  async function passMs(ms: number) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
  }

  it("checks once 3,500 ms after mounting, and not at all when left at 3,499", async () => {
    vi.useFakeTimers();
    const { invoke } = hostFailing();
    const left = render(<AutoUpdateDialog waiting={false} />);
    await passMs(3_499);
    left.unmount();
    await passMs(10_000);
    expect(invoke).not.toHaveBeenCalled();

    render(<AutoUpdateDialog waiting={false} />);
    await passMs(3_499);
    expect(invoke).not.toHaveBeenCalled();
    await passMs(1);
    expect(commands(invoke)).toEqual(["updater:check"]);
    const dialog = screen.getByRole("dialog", { name: TITLE });
    expect(within(dialog).getByText("Fixes")).toBeTruthy();
    await passMs(60_000);
    expect(commands(invoke)).toEqual(["updater:check"]);
  });

  it("hides on Later, and a new mount offers it again", async () => {
    vi.useFakeTimers();
    hostFailing();
    const first = render(<AutoUpdateDialog waiting={false} />);
    await passMs(3_500);
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    first.unmount();

    render(<AutoUpdateDialog waiting={false} />);
    await passMs(3_500);
    expect(screen.getByRole("dialog", { name: TITLE })).toBeTruthy();
  });

  it.each([
    ["no update", { status: "none" }],
    ["a build that cannot update", { status: "unavailable" }],
  ])("stays silent for %s and for a failed check", async (_, answer) => {
    vi.useFakeTimers();
    stubDesktopHost(async () => answer);
    render(<AutoUpdateDialog waiting={false} />);
    await passMs(3_500);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("waits while another dialog is open, then shows", async () => {
    vi.useFakeTimers();
    hostFailing();
    const view = render(<AutoUpdateDialog waiting />);
    await passMs(3_500);
    expect(screen.queryByRole("dialog")).toBeNull();
    view.rerender(<AutoUpdateDialog waiting={false} />);
    expect(screen.getByRole("dialog", { name: TITLE })).toBeTruthy();
  });

  it("shows the download's progress while installing", async () => {
    vi.useFakeTimers();
    let finishDownload = () => {};
    const host = stubDesktopHostWithEvents((command) => {
      if (command === "updater:check") return Promise.resolve(OFFER);
      if (command === "updater:download_and_install")
        return new Promise((resolve) => (finishDownload = () => resolve(null)));
      return Promise.resolve(null);
    });
    render(<AutoUpdateDialog waiting={false} />);
    await passMs(3_500);
    fireEvent.click(screen.getByRole("button", { name: "Update now" }));
    await passMs(0);
    expect(screen.getByText("Downloading update…")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Updating…" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Later" })).toHaveProperty("disabled", true);
    act(() => {
      host.emit(UPDATE_PROGRESS_EVENT, { event: "Started", data: { contentLength: 2000 } });
      host.emit(UPDATE_PROGRESS_EVENT, { event: "Progress", data: { chunkLength: 500 } });
    });
    expect(screen.getByText("Installing update… 25%")).toBeTruthy();
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("25");
    finishDownload();
    await passMs(0);
    expect(commands(host.invoke)).toEqual([
      "updater:check",
      "prepare_for_update_restart",
      "updater:download_and_install",
      "process:restart",
    ]);
  });
});

describe("manual checks", () => {
  // Shows the place and runs its check; answers the result line.
  async function checkIn(place: "sidebar" | "settings") {
    render(
      place === "sidebar" ? <SidebarUpdateCheck collapsed={false} /> : <SoftwareUpdatesSection />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    await screen.findByRole("button", { name: "Check for updates" });
  }

  it.each([
    [
      "no desktop host",
      null,
      "Update check complete",
      "Update checks are available in the desktop app.",
      "Update checks are available in the desktop app.",
    ],
    [
      "a build that cannot update",
      { status: "unavailable" },
      "Software updates",
      "Software updates are not available in this build of Koravent.",
      "Software updates are not available in this build of Koravent.",
    ],
    [
      "no update",
      { status: "none" },
      "Update check complete",
      `Koravent ${webUiVersion} is the latest version.`,
      "You have the latest version.",
    ],
    [
      "an update",
      OFFER,
      TITLE,
      "Koravent 0.23.0 is ready to install.",
      "Koravent 0.23.0 is ready to install.",
    ],
    [
      "a failed check",
      "refused",
      "Software updates",
      "Couldn't check for updates. Check your internet connection and try again.",
      "Couldn't check for updates. Check your internet connection and try again.",
    ],
  ])("%s", async (_, answer, sidebarTitle, sidebarText, settingsText) => {
    if (answer !== null)
      stubDesktopHost(async () => {
        if (typeof answer === "string") throw answer;
        return answer;
      });
    await checkIn("sidebar");
    const found = answer === OFFER;
    const dialog = screen.getByRole("dialog", { name: sidebarTitle });
    expect(within(dialog).getByText(sidebarText)).toBeTruthy();
    expect(within(dialog).getByRole("button", { name: found ? "Later" : "Close" })).toBeTruthy();
    cleanup();

    await checkIn("settings");
    expect(screen.getByText(settingsText)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Install and restart" }) !== null).toBe(found);
  });

  it.each<[TimerState, boolean]>([
    ["idle", false],
    ["running", false],
    ["paused", false],
    ["overtime", false],
    ["idle", true],
    ["running", true],
    ["paused", true],
    ["overtime", true],
  ])("with the timer %s and a live session %s", async (timer, live) => {
    activity.automatic = holdsAutomaticUpdate(timer, live);
    activity.manual = holdsManualInstall(timer, live);
    const { invoke } = hostFailing();
    await checkIn("sidebar");
    const install = screen.getByRole("button", { name: "Install and restart" });
    expect(install).toHaveProperty("disabled", activity.manual);
    expect(
      screen.queryByText("Finish the active timer or programme before installing this update.") !==
        null,
    ).toBe(activity.manual);
    // The install's first command goes out within the click.
    fireEvent.click(install);
    expect(commands(invoke).includes("prepare_for_update_restart")).toBe(!activity.manual);
    cleanup();

    render(<SoftwareUpdatesSection />);
    expect(
      screen.queryByText("Finish the active timer or programme before updating.") !== null,
    ).toBe(activity.manual);
    expect(screen.getByRole("button", { name: "Check for updates" })).toHaveProperty(
      "disabled",
      activity.manual,
    );
    cleanup();

    vi.useFakeTimers();
    render(<AutoUpdateDialog waiting={false} />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3_500);
    });
    expect(screen.queryByRole("dialog", { name: TITLE }) !== null).toBe(!activity.automatic);
  });
});

describe("a failed install", () => {
  const places = {
    automatic: async () => {
      vi.useFakeTimers();
      render(<AutoUpdateDialog waiting={false} />);
      await act(async () => {
        await vi.advanceTimersByTimeAsync(3_500);
      });
      vi.useRealTimers();
      fireEvent.click(screen.getByRole("button", { name: "Update now" }));
    },
    sidebar: async () => {
      render(<SidebarUpdateCheck collapsed={false} />);
      fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
      fireEvent.click(await screen.findByRole("button", { name: "Install and restart" }));
    },
    settings: async () => {
      render(<SoftwareUpdatesSection />);
      fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
      fireEvent.click(await screen.findByRole("button", { name: "Install and restart" }));
    },
  };

  it.each([
    ["prepare_for_update_restart", ["prepare_for_update_restart", "cancel_update_restart"]],
    [
      "updater:download_and_install",
      ["prepare_for_update_restart", "updater:download_and_install", "cancel_update_restart"],
    ],
    [
      "process:restart",
      [
        "prepare_for_update_restart",
        "updater:download_and_install",
        "process:restart",
        "cancel_update_restart",
      ],
    ],
  ])("at %s cancels the restart and shows each place's text", async (failing, expected) => {
    for (const place of ["automatic", "sidebar", "settings"] as const) {
      const { invoke } = hostFailing(failing);
      await places[place]();
      expect(await screen.findByText(texts[place])).toBeTruthy();
      expect(commands(invoke).filter((name) => name !== "updater:check")).toEqual(expected);
      cleanup();
    }
  });
});

describe("one update dialog at a time", () => {
  async function passMs(ms: number) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
  }
  const automaticDialog = () => screen.queryByRole("dialog", { name: TITLE });

  it("waits while the sidebar's dialog is open, then shows", async () => {
    vi.useFakeTimers();
    hostFailing("prepare_for_update_restart");
    render(
      <>
        <SidebarUpdateCheck collapsed={false} />
        <AutoUpdateDialog waiting={false} />
      </>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    await passMs(3_500);
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    // The sidebar's failure line stays in view.
    fireEvent.click(screen.getByRole("button", { name: "Install and restart" }));
    await passMs(0);
    expect(screen.getByText(texts.sidebar)).toBeTruthy();
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(automaticDialog()).toBeTruthy();
    expect(screen.getByRole("button", { name: "Update now" })).toBeTruthy();
  });

  it("waits while the settings page installs, and shows when the install has failed", async () => {
    let failDownload = () => {};
    stubDesktopHostWithEvents((command) => {
      if (command === "updater:check") return Promise.resolve(OFFER);
      if (command === "updater:download_and_install")
        return new Promise((_, reject) => (failDownload = () => reject("offline")));
      return Promise.resolve(null);
    });
    render(<SoftwareUpdatesSection />);
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    fireEvent.click(await screen.findByRole("button", { name: "Install and restart" }));
    await screen.findByText("Installing update…");
    vi.useFakeTimers();
    render(<AutoUpdateDialog waiting={false} />);
    await passMs(3_500);
    expect(automaticDialog()).toBeNull();
    await act(async () => failDownload());
    await passMs(0);
    expect(screen.getByText(texts.settings)).toBeTruthy();
    expect(automaticDialog()).toBeTruthy();
  });
});
