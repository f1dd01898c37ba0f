// The desktop host opens its main window on "/index.html"; the routes know that page as "/".
export function normaliseEntryPath(location: Location, history: History): void {
  if (location.pathname !== "/index.html") return;
  history.replaceState(history.state, "", `/${location.search}${location.hash}`);
}
