// The automatic update check of one shell: once, 3,500 ms after it mounts in the desktop host,
// and not at all when the page is left sooner. Only a found update is kept; no update and a
// failed check stay silent.
import { useEffect, useState } from "react";
import { isDesktopHost } from "./host";
import { checkForUpdates, type UpdateCheckResult } from "./updater";

export const AUTOMATIC_CHECK_DELAY_MS = 3_500;

export type FoundUpdate = Extract<UpdateCheckResult, { kind: "available" }>;

export function useAutomaticUpdateCheck(): FoundUpdate | null {
  const [found, setFound] = useState<FoundUpdate | null>(null);
  useEffect(() => {
    if (!isDesktopHost()) return;
    let mounted = true;
    const timer = setTimeout(() => {
      void checkForUpdates().then((result) => {
        if (mounted && result.kind === "available") setFound(result);
      });
    }, AUTOMATIC_CHECK_DELAY_MS);
    return () => {
      mounted = false;
      clearTimeout(timer);
    };
  }, []);
  return found;
}
