import { useEffect } from "react";

// Keeps the screen awake while a display page is mounted and visible. The system drops the lock
// whenever the page is hidden, so it is asked for again each time the page shows.
export function useDisplayWakeLock(): void {
  useEffect(() => {
    const wakeLock = typeof navigator === "undefined" ? undefined : navigator.wakeLock;
    if (wakeLock === undefined) return;
    let held: WakeLockSentinel | null = null;
    let requesting = false;
    let mounted = true;

    const acquire = () => {
      if (document.visibilityState !== "visible" || held !== null || requesting) return;
      requesting = true;
      wakeLock.request("screen").then(
        (sentinel) => {
          requesting = false;
          if (!mounted) {
            void sentinel.release().catch(() => undefined);
            return;
          }
          held = sentinel;
          sentinel.addEventListener("release", () => {
            if (held === sentinel) held = null;
          });
        },
        // A refused lock is simply not held.
        () => {
          requesting = false;
        },
      );
    };

    acquire();
    document.addEventListener("visibilitychange", acquire);
    return () => {
      mounted = false;
      document.removeEventListener("visibilitychange", acquire);
      if (held !== null) void held.release().catch(() => undefined);
      held = null;
    };
  }, []);
}
