// What every store of this window shares: the readers it tells of each change, and the first
// read that starts it. One place, so every store tells its readers in the same order.

export interface StoreListeners {
  subscribe(listener: () => void): () => void;
  notify(): void;
}

// Readers are told in the order they subscribed.
export function createListeners(): StoreListeners {
  const listeners = new Set<() => void>();
  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    notify: () => listeners.forEach((listener) => listener()),
  };
}

// Runs `start` on the first call only.
export function once(start: () => void): () => void {
  let done = false;
  return () => {
    if (done) return;
    done = true;
    start();
  };
}

// Runs `start` on the first call made where there is a window: a call without one (a test or
// a page still being prepared) leaves the store to start on a later call.
export function onceInWindow(start: () => void): () => void {
  const first = once(start);
  return () => {
    if (typeof window !== "undefined") first();
  };
}

// The same actions, each starting the store first: for callers that may act before any page
// of this window has read the store, so they never act on its never-loaded initial state.
export function startingFirst<T extends Record<keyof T, (...args: never[]) => unknown>>(
  actions: T,
  start: () => void,
): T {
  const started: Record<string, unknown> = {};
  for (const [name, action] of Object.entries<(...args: never[]) => unknown>(actions)) {
    started[name] = (...args: never[]) => {
      start();
      return action(...args);
    };
  }
  return started as T;
}
