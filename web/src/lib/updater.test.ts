import { describe, expect, it } from "vitest";
import { stubDesktopHost } from "../test/desktopHost";
import {
  checkForUpdates,
  holdsAutomaticUpdate,
  holdsManualInstall,
  installUpdate,
  nextProgress,
  noProgress,
  progressPercent,
  type UpdateInstallSteps,
} from "./updater";
import type { DownloadEvent } from "./updaterBridge";
import type { TimerState } from "../stores/timerReadout";

describe("checkForUpdates", () => {
  it.each([
    ["unavailable", () => Promise.resolve({ status: "unavailable" }), { kind: "unavailable" }],
    ["none", () => Promise.resolve({ status: "none" }), { kind: "none" }],
    [
      "an update with notes",
      () =>
        Promise.resolve({
          status: "available",
          version: "0.23.0",
          currentVersion: "0.22.10",
          body: "Fixes",
        }),
      { kind: "available", version: "0.23.0", notes: "Fixes" },
    ],
    [
      "an update without notes",
      () => Promise.resolve({ status: "available", version: "0.23.0", currentVersion: "0.22.10" }),
      { kind: "available", version: "0.23.0", notes: null },
    ],
    ["a refusal", () => Promise.reject("unreadable release"), { kind: "failed" }],
  ])("answers %s", async (_, answer, expected) => {
    const invoke = stubDesktopHost(answer);
    expect(await checkForUpdates()).toEqual(expected);
    expect(invoke).toHaveBeenCalledWith("updater:check", undefined);
  });

  it("asks nothing in a plain browser", async () => {
    expect(await checkForUpdates()).toEqual({ kind: "browser" });
  });
});

describe("installUpdate", () => {
  type Step = "prepare" | "downloadAndInstall" | "restart";
  const failing = (failAt: Step | null) => {
    const calls: string[] = [];
    const step =
      (name: string) =>
      async (..._: unknown[]) => {
        calls.push(name);
        if (name === failAt) throw "refused";
      };
    const steps: UpdateInstallSteps = {
      prepare: step("prepare"),
      downloadAndInstall: step("downloadAndInstall"),
      restart: step("restart"),
      cancel: async () => {
        calls.push("cancel");
        throw "cancel fails too";
      },
    };
    return { steps, calls };
  };

  it.each<[Step | null, string[], boolean]>([
    [null, ["prepare", "downloadAndInstall", "restart"], true],
    ["prepare", ["prepare", "cancel"], false],
    ["downloadAndInstall", ["prepare", "downloadAndInstall", "cancel"], false],
    ["restart", ["prepare", "downloadAndInstall", "restart", "cancel"], false],
  ])("failing at %s runs %j", async (failAt, expected, restarting) => {
    const { steps, calls } = failing(failAt);
    expect(await installUpdate("0.23.0", () => {}, steps)).toBe(restarting);
    expect(calls).toEqual(expected);
  });

  it("goes through the host's commands in order, the download with the offered version", async () => {
    const invoke = stubDesktopHost(async () => null);
    expect(await installUpdate("0.23.0", () => {})).toBe(true);
    expect(invoke.mock.calls).toEqual([
      ["prepare_for_update_restart", undefined],
      ["updater:download_and_install", { version: "0.23.0" }],
      ["process:restart", undefined],
    ]);
  });
});

describe("download progress", () => {
  const run = (events: DownloadEvent[]) => events.reduce(nextProgress, noProgress);
  const chunk = (chunkLength: number): DownloadEvent => ({
    event: "Progress",
    data: { chunkLength },
  });
  const started = (contentLength?: number): DownloadEvent => ({
    event: "Started",
    data: contentLength === undefined ? {} : { contentLength },
  });

  it.each<[string, DownloadEvent[], number | null]>([
    ["nothing yet", [], null],
    ["an unknown total", [started(), chunk(500), chunk(500)], null],
    ["an unknown total, finished", [started(), chunk(500), { event: "Finished" }], 100],
    ["a known total", [started(1000), chunk(250)], 25],
    ["half a percent rounds up", [started(1000), chunk(5)], 1],
    ["just under half rounds down", [started(1000), chunk(4)], 0],
    ["more than announced stays at 100", [started(1000), chunk(900), chunk(300)], 100],
    ["finished before the last chunk", [started(1000), chunk(10), { event: "Finished" }], 100],
  ])("%s: %s %", (_, events, percent) => {
    expect(progressPercent(run(events))).toBe(percent);
  });
});

describe("what holds an update back", () => {
  it.each<[TimerState, boolean, boolean, boolean]>([
    // timer, live session, automatic dialog held, manual install held
    ["idle", false, false, false],
    ["running", false, true, true],
    ["paused", false, false, true],
    ["overtime", false, true, true],
    ["idle", true, true, true],
    ["paused", true, true, true],
  ])("timer %s, session live %s", (timer, live, automatic, manual) => {
    expect(holdsAutomaticUpdate(timer, live)).toBe(automatic);
    expect(holdsManualInstall(timer, live)).toBe(manual);
  });
});
