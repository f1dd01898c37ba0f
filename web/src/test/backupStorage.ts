// Test support: an in-memory local storage for the backup functions; one write (set or remove)
// can be made to fail.
import type { BackupStorage } from "../lib/backupFile";

export interface MemoryStorage extends BackupStorage {
  readonly texts: Map<string, string>;
  snapshot(): Record<string, string>;
  failWrite(n: number): void;
}

export function memoryStorage(initial: Record<string, string> = {}): MemoryStorage {
  const texts = new Map(Object.entries(initial));
  let writes = 0;
  let failAt = Infinity;
  const write = () => {
    writes += 1;
    if (writes === failAt) throw new DOMException("full", "QuotaExceededError");
  };
  return {
    texts,
    get length() {
      return texts.size;
    },
    key: (index) => [...texts.keys()][index] ?? null,
    getItem: (key) => texts.get(key) ?? null,
    setItem(key, value) {
      write();
      texts.set(key, String(value));
    },
    removeItem(key) {
      write();
      texts.delete(key);
    },
    snapshot: () => Object.fromEntries([...texts].sort(([a], [b]) => (a < b ? -1 : 1))),
    failWrite(n) {
      writes = 0;
      failAt = n;
    },
  };
}

// A backup file's text with the given data; `extra` changes or (undefined) drops members.
export const backupFileText = (data: unknown, extra: Record<string, unknown> = {}): string =>
  JSON.stringify({
    product: "Koravent",
    schemaVersion: 1,
    appVersion: "3.2.0",
    exportedAt: "2026-03-01T09:30:15.120Z",
    data,
    ...extra,
  });
