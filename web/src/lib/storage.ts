// Local and session storage that never throw. Storage can be disabled, full or missing (page
// code run outside a window); every caller keeps its state in memory and carries on.

type StorageArea = "localStorage" | "sessionStorage";

function storageArea(area: StorageArea): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window[area];
  } catch {
    // Reading the property itself throws when the profile forbids storage.
    return undefined;
  }
}

function readFrom(area: StorageArea, key: string): string | null {
  try {
    return storageArea(area)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// Returns whether the value was written.
function writeTo(area: StorageArea, key: string, value: string): boolean {
  const storage = storageArea(area);
  if (storage === undefined) return false;
  try {
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

function removeFrom(area: StorageArea, key: string): void {
  try {
    storageArea(area)?.removeItem(key);
  } catch {
    // Storage that cannot be written holds nothing we could remove.
  }
}

export const readLocal = (key: string): string | null => readFrom("localStorage", key);
export const writeLocal = (key: string, value: string): boolean =>
  writeTo("localStorage", key, value);
export const readSession = (key: string): string | null => readFrom("sessionStorage", key);
export const writeSession = (key: string, value: string): boolean =>
  writeTo("sessionStorage", key, value);
export const removeLocal = (key: string): void => removeFrom("localStorage", key);
export const removeSession = (key: string): void => removeFrom("sessionStorage", key);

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
  const storage = storageArea("localStorage");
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
