// Whether another place of this window is busy with an update: the sidebar's update dialog
// while it is open, or any place while it installs. The automatic update dialog waits for
// none to be, so only one update dialog shows at a time and no install's lines are covered.
import { useSyncExternalStore } from "react";
import { createListeners } from "./storeCore";

let busyPlaces = 0;
const { subscribe, notify } = createListeners();

// Marks one place busy until the returned release runs; a second release does nothing.
export function holdAutomaticUpdate(): () => void {
  busyPlaces += 1;
  notify();
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    busyPlaces -= 1;
    notify();
  };
}

const isAutomaticUpdateHeld = (): boolean => busyPlaces > 0;

export function useAutomaticUpdateHeld(): boolean {
  return useSyncExternalStore(subscribe, isAutomaticUpdateHeld, isAutomaticUpdateHeld);
}
