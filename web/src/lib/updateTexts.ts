// The sentences each manual place shows for a check result. The sidebar and the settings
// section word "no update" and their failures differently; the rest they share.
import type { UpdateCheckResult } from "./updater";
import { webUiVersion } from "./version";

export const BROWSER_CHECK_TEXT = "Update checks are available in the desktop app.";
// Said instead of blaming the network when this build cannot replace itself.
export const UNAVAILABLE_CHECK_TEXT =
  "Software updates are not available in this build of Koravent.";
export const CHECK_FAILED_TEXT =
  "Couldn't check for updates. Check your internet connection and try again.";
export const BUSY_INSTALL_TEXT =
  "Finish the active timer or programme before installing this update.";
export const SETTINGS_BUSY_TEXT = "Finish the active timer or programme before updating.";

export const readyToInstallText = (version: string) => `Koravent ${version} is ready to install.`;
export const availableTitle = (version: string) => `Koravent ${version} is available`;

// The sidebar dialog's title. A check that failed, or that this build cannot make, is not called
// complete: it carries the updates' own name instead.
export function sidebarCheckTitle(result: UpdateCheckResult): string {
  switch (result.kind) {
    case "available":
      return availableTitle(result.version);
    case "failed":
    case "unavailable":
      return "Software updates";
    default:
      return "Update check complete";
  }
}

function checkText(result: UpdateCheckResult, noneText: string): string {
  switch (result.kind) {
    case "browser":
      return BROWSER_CHECK_TEXT;
    case "unavailable":
      return UNAVAILABLE_CHECK_TEXT;
    case "none":
      return noneText;
    case "available":
      return readyToInstallText(result.version);
    case "failed":
      return CHECK_FAILED_TEXT;
    default:
      return result satisfies never;
  }
}

export const sidebarCheckText = (result: UpdateCheckResult) =>
  checkText(result, `Koravent ${webUiVersion} is the latest version.`);

export const settingsCheckText = (result: UpdateCheckResult) =>
  checkText(result, "You have the latest version.");
