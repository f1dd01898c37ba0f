// The hook most stores are read through: the current value, kept in step with the store, and
// the store started once the page is shown.
import { useEffect, useSyncExternalStore } from "react";

export function useStartedStore<T>(
  subscribe: (listener: () => void) => () => void,
  getValue: () => T,
  ensureStarted: () => void,
): T {
  const value = useSyncExternalStore(subscribe, getValue, getValue);
  useEffect(() => ensureStarted(), []);
  return value;
}
