// Whether the sidebar shows icons only. Per computer; absent or anything but "true" is expanded.
export const SIDEBAR_COLLAPSED_KEY = "koravent.sidebar.collapsed";

export function readSidebarCollapsed(): boolean {
  try {
    return window.localStorage.getItem(SIDEBAR_COLLAPSED_KEY) === "true";
  } catch {
    return false;
  }
}

export function writeSidebarCollapsed(collapsed: boolean): void {
  try {
    window.localStorage.setItem(SIDEBAR_COLLAPSED_KEY, collapsed ? "true" : "false");
  } catch {
    // The toggle still works for this page; only the next page will not remember it.
  }
}
