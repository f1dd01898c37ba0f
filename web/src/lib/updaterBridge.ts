// The desktop host's self-update commands, as pages see them. Thin wrappers only: what the
// answers mean for the operator lives in the updater's own module.
//
// updater:check (no arguments)
//   -> { status: "unavailable" }  this build cannot replace itself (not a per-user install);
//                                 nothing was requested
//   -> { status: "none" }         the release offered is not newer, or has no build for us
//   -> { status: "available", version, currentVersion, body?, date? }
//   rejects with a text when the release information could not be fetched or read.
// updater:download_and_install { version }   (the version the last check offered)
//   -> null once the new version is unpacked and made current; restart with process:restart.
//   rejects with a text on any failure; the installed program is then unchanged.
//   While it runs, the calling window receives UPDATE_PROGRESS_EVENT payloads:
//   "Started" (contentLength when the server sent it), "Progress" per chunk (merged to about 20
//   a second), "Finished" once the download is complete.
// process:restart (no arguments) -> null; the program ends and starts its current version.
import { invoke, listen } from "./host";

export const UPDATE_PROGRESS_EVENT = "updater:download-progress";

export type UpdateCheckAnswer =
  | { status: "unavailable" }
  | { status: "none" }
  | {
      status: "available";
      version: string;
      currentVersion: string;
      // The release notes.
      body?: string;
      // When the release was published, as the release information gives it.
      date?: string;
    };

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export function checkForUpdate(): Promise<UpdateCheckAnswer> {
  return invoke<UpdateCheckAnswer>("updater:check");
}

// Listens for progress only while this download runs.
export async function downloadAndInstall(
  version: string,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const stop = listen(UPDATE_PROGRESS_EVENT, (payload) => onEvent(payload as DownloadEvent));
  try {
    await invoke<null>("updater:download_and_install", { version });
  } finally {
    stop();
  }
}

export function restartApp(): Promise<null> {
  return invoke<null>("process:restart");
}
