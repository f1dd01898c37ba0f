// Which window checks the account with the service, and the lock its windows share for a
// refresh, so that only one of them ever rotates the refresh token.
import { isDisplayPath } from "../lib/displayPaths";
import { currentWindowLabel } from "../lib/host";

export const REFRESH_LOCK_NAME = "koravent.account.refresh";

// The desktop's window "main"; in a plain browser every page but a display.
export function isAccountMainWindow(): boolean {
  const label = currentWindowLabel();
  if (label !== null) return label === "main";
  return typeof window !== "undefined" && !isDisplayPath(window.location.pathname);
}

// Web Locks where the page offers them; else the work runs at once (one window to share with).
export function underRefreshLock<T>(work: () => Promise<T>): Promise<T> {
  // Some pages have the property but no lock manager behind it (null).
  const locks: LockManager | null | undefined =
    typeof navigator === "undefined" ? undefined : navigator.locks;
  if (!locks) return work();
  return locks.request(REFRESH_LOCK_NAME, work);
}
