// Whether a page of this window's own origin opened it. A foreign opener's address cannot be
// read (the browser throws), which counts as foreign too.
export function openedBySameOrigin(win: Window): boolean {
  const opener = win.opener as Window | null | undefined;
  if (opener === null || opener === undefined) return false;
  try {
    return opener.location.origin === win.location.origin;
  } catch {
    return false;
  }
}
