// The one window that acts on the account for the whole program: the desktop's window "main",
// or in a plain browser any page but a display. Other windows only follow the stored session,
// so two windows never rotate one refresh token (the service would revoke the account's tokens).
import { isDisplayPath } from "./displayPaths";
import { currentWindowLabel } from "./host";

export function isMainWindow(
  label: string | null = currentWindowLabel(),
  pathname: string = typeof window === "undefined" ? "/" : window.location.pathname,
): boolean {
  return label === null ? !isDisplayPath(pathname) : label === "main";
}
