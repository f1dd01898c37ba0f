// Media files (intro videos, logos, backgrounds) kept on this device in IndexedDB, keyed by the
// SHA-256 of their bytes. Local storage holds about 5 MB per origin, so replicated stores carry
// only the key and every window reads the bytes from here; equal files are stored once.

const DATABASE_NAME = "koravent-media";
const DATABASE_VERSION = 1;
const OBJECT_STORE = "media";
const KEY_PREFIX = "sha256-";
const MEDIA_KEY = /^sha256-[0-9a-f]{64}$/;

// Bytes and type rather than a Blob: every IndexedDB implementation clones an ArrayBuffer.
// `storedAt` (epoch ms of the last put) is missing on files kept before it was recorded.
interface StoredMedia {
  type: string;
  bytes: ArrayBuffer;
  storedAt?: number;
}

// How a record of another store names one of these files.
export interface MediaRecord {
  mediaKey: string;
  // "image/png", lower case.
  mediaType: string;
  // In bytes.
  size: number;
}

// One stored file as the sweep sees it; a file of unknown age counts as stored at 0.
export interface MediaEntry {
  key: string;
  storedAt: number;
}

export interface MediaStore {
  // Stores the bytes (once per content, the time of the last put kept) and resolves to their key.
  put(blob: Blob): Promise<string>;
  // The stored file, or undefined when this device does not hold it.
  get(key: string): Promise<Blob | undefined>;
  remove(key: string): Promise<void>;
  // Removes, in one transaction, every file the predicate picks; resolves to their keys.
  removeWhere(picked: (entry: MediaEntry) => boolean): Promise<string[]>;
}

export function isMediaKey(value: unknown): value is string {
  return typeof value === "string" && MEDIA_KEY.test(value);
}

export async function mediaContentKey(bytes: ArrayBuffer): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return KEY_PREFIX + Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

function settle<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB request failed"));
  });
}

function finished(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = transaction.onerror = () =>
      reject(transaction.error ?? new Error("IndexedDB transaction failed"));
  });
}

const isStoredMedia = (value: unknown): value is StoredMedia =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as StoredMedia).type === "string" &&
  (value as StoredMedia).bytes instanceof ArrayBuffer;

// The factory is looked up at each use, so a page without IndexedDB fails the call, not the load.
export function createMediaStore(
  factory: () => IDBFactory | undefined = () => globalThis.indexedDB,
  now: () => number = () => Date.now(),
): MediaStore {
  let opening: Promise<IDBDatabase> | undefined;

  function open(): Promise<IDBDatabase> {
    opening ??= new Promise<IDBDatabase>((resolve, reject) => {
      const indexedDb = factory();
      if (indexedDb === undefined) throw new Error("IndexedDB is not available");
      const request = indexedDb.open(DATABASE_NAME, DATABASE_VERSION);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(OBJECT_STORE))
          request.result.createObjectStore(OBJECT_STORE);
      };
      request.onsuccess = () => {
        // Another window upgrading the database asks this one to let go.
        request.result.onversionchange = () => {
          request.result.close();
          opening = undefined;
        };
        resolve(request.result);
      };
      request.onerror = () => reject(request.error ?? new Error("IndexedDB open failed"));
    }).catch((error: unknown) => {
      opening = undefined;
      throw error;
    });
    return opening;
  }

  return {
    async put(blob) {
      const bytes = await blob.arrayBuffer();
      const key = await mediaContentKey(bytes);
      const database = await open();
      const transaction = database.transaction(OBJECT_STORE, "readwrite");
      const record: StoredMedia = { type: blob.type, bytes, storedAt: now() };
      transaction.objectStore(OBJECT_STORE).put(record, key);
      await finished(transaction);
      return key;
    },
    async get(key) {
      if (!isMediaKey(key)) return undefined;
      const database = await open();
      const stored = await settle(
        database.transaction(OBJECT_STORE, "readonly").objectStore(OBJECT_STORE).get(key),
      );
      return isStoredMedia(stored) ? new Blob([stored.bytes], { type: stored.type }) : undefined;
    },
    async remove(key) {
      if (!isMediaKey(key)) return;
      const database = await open();
      const transaction = database.transaction(OBJECT_STORE, "readwrite");
      transaction.objectStore(OBJECT_STORE).delete(key);
      await finished(transaction);
    },
    async removeWhere(picked) {
      const database = await open();
      const transaction = database.transaction(OBJECT_STORE, "readwrite");
      const removed: string[] = [];
      const walk = transaction.objectStore(OBJECT_STORE).openCursor();
      walk.onsuccess = () => {
        const cursor = walk.result;
        if (cursor === null) return;
        const stored = cursor.value as Partial<StoredMedia>;
        const storedAt = typeof stored.storedAt === "number" ? stored.storedAt : 0;
        const key = String(cursor.key);
        if (picked({ key, storedAt })) {
          cursor.delete();
          removed.push(key);
        }
        cursor.continue();
      };
      await finished(transaction);
      return removed;
    },
  };
}

export const mediaStore = createMediaStore();
