// Copies the values an earlier release kept under "dravemil." keys to the same names under
// "koravent.", once per profile, before any store reads its key.
const OLD_PREFIX = "dravemil.";
const NEW_PREFIX = "koravent.";
export const MIGRATION_MARKER_KEY = "koravent.storage-migrated.v1";

// Any storage error ends the run without the marker, so the whole run repeats next time; keys
// already copied are skipped then, and old keys are never touched.
export function migrateStorage(): void {
  if (typeof window === "undefined") return;
  try {
    const storage = window.localStorage;
    if (storage.getItem(MIGRATION_MARKER_KEY) === "complete") return;
    const oldKeys: string[] = [];
    for (let index = 0; index < storage.length; index += 1) {
      const key = storage.key(index);
      if (key !== null && key.startsWith(OLD_PREFIX)) oldKeys.push(key);
    }
    for (const oldKey of oldKeys) {
      const newKey = NEW_PREFIX + oldKey.slice(OLD_PREFIX.length);
      if (storage.getItem(newKey) !== null) continue;
      const value = storage.getItem(oldKey);
      if (value !== null) storage.setItem(newKey, value);
    }
    storage.setItem(MIGRATION_MARKER_KEY, "complete");
  } catch {
    // Storage disabled or full: start with whatever the new keys hold.
  }
}
