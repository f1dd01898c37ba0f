// What a software-update check found, how an update is installed, and the download's progress.
// The three places that offer updates (the automatic dialog, the sidebar's check and the
// settings section) share all of it and differ only in their texts.
import { invoke, isDesktopHost } from "./host";
import type { TimerState } from "../stores/timerReadout";
import {
  checkForUpdate,
  downloadAndInstall,
  restartApp,
  type DownloadEvent,
} from "./updaterBridge";

export type UpdateCheckResult =
  // A plain browser: there is no desktop host to update.
  | { kind: "browser" }
  // A desktop build that cannot replace itself (not a per-user installation).
  | { kind: "unavailable" }
  | { kind: "none" }
  | { kind: "available"; version: string; notes: string | null }
  | { kind: "failed" };

export async function checkForUpdates(): Promise<UpdateCheckResult> {
  if (!isDesktopHost()) return { kind: "browser" };
  try {
    const answer = await checkForUpdate();
    switch (answer.status) {
      case "unavailable":
        return { kind: "unavailable" };
      case "none":
        return { kind: "none" };
      case "available":
        return { kind: "available", version: answer.version, notes: answer.body || null };
      default:
        return answer satisfies never;
    }
  } catch {
    return { kind: "failed" };
  }
}

export interface UpdateInstallSteps {
  prepare(): Promise<unknown>;
  downloadAndInstall(version: string, onEvent: (event: DownloadEvent) => void): Promise<void>;
  restart(): Promise<unknown>;
  cancel(): Promise<unknown>;
}

export const desktopInstallSteps: UpdateInstallSteps = {
  // Tells the next start that this restart is planned, so it is not taken for a crash.
  prepare: () => invoke("prepare_for_update_restart"),
  downloadAndInstall,
  restart: restartApp,
  cancel: () => invoke("cancel_update_restart"),
};

// Prepares the restart, downloads and installs, then restarts. Resolves true once the restart
// was asked for; on any failure the planned restart is cancelled first and it resolves false.
export async function installUpdate(
  version: string,
  onEvent: (event: DownloadEvent) => void,
  steps: UpdateInstallSteps = desktopInstallSteps,
): Promise<boolean> {
  try {
    await steps.prepare();
    await steps.downloadAndInstall(version, onEvent);
    await steps.restart();
    return true;
  } catch {
    await steps.cancel().catch(() => {});
    return false;
  }
}

export interface DownloadProgress {
  downloaded: number;
  // From "Started"; null while unknown.
  total: number | null;
  finished: boolean;
}

export const noProgress: DownloadProgress = { downloaded: 0, total: null, finished: false };

export function nextProgress(progress: DownloadProgress, event: DownloadEvent): DownloadProgress {
  switch (event.event) {
    case "Started": {
      const total = event.data.contentLength;
      return { ...progress, total: typeof total === "number" && total > 0 ? total : null };
    }
    case "Progress":
      return { ...progress, downloaded: progress.downloaded + event.data.chunkLength };
    case "Finished":
      return { ...progress, finished: true };
    default:
      return event satisfies never;
  }
}

// Whole percent, at most 100; null while the total is unknown and the download not finished.
export function progressPercent(progress: DownloadProgress): number | null {
  if (progress.finished) return 100;
  if (progress.total === null) return null;
  return Math.min(100, Math.round((progress.downloaded / progress.total) * 100));
}

// The automatic dialog waits while the timer counts (running or overtime) or a programme is
// live; a paused timer does not hold it back.
export function holdsAutomaticUpdate(timer: TimerState, sessionLive: boolean): boolean {
  return timer === "running" || timer === "overtime" || sessionLive;
}

// A manual install waits for anything but an idle timer, or a live programme.
export function holdsManualInstall(timer: TimerState, sessionLive: boolean): boolean {
  return timer !== "idle" || sessionLive;
}
