// The pages of display windows: each shows one output and acts on nothing.
const displayPaths = ["/display", "/room-display", "/quiz-display"];

export function isDisplayPath(pathname: string): boolean {
  const path = pathname.length > 1 ? pathname.replace(/\/+$/, "") : pathname;
  return displayPaths.includes(path);
}
