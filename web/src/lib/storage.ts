// Local storage that never throws. Storage can be disabled, full or missing (page code run
// outside a window); every caller keeps its state in memory and carries on.

function localStore(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    // Reading the property itself throws when the profile forbids storage.
    return undefined;
  }
}

export function readLocal(key: string): string | null {
  try {
    return localStore()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// Returns whether the value was written.
export function writeLocal(key: string, value: string): boolean {
  const storage = localStore();
  if (storage === undefined) return false;
  try {
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

// The parsed JSON under a key, or undefined when the key is absent, empty or not JSON.
export function parseJson(text: string | null | undefined): unknown {
  if (typeof text !== "string" || text === "") return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

// Every key local storage holds now; none when it cannot be read.
export function localKeys(): string[] {
  const storage = localStore();
  if (storage === undefined) return [];
  try {
    const keys: string[] = [];
    for (let index = 0; index < storage.length; index += 1) {
      const key = storage.key(index);
      if (key !== null) keys.push(key);
    }
    return keys;
  } catch {
    return [];
  }
}
