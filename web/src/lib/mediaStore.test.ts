import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { createMediaStore, isMediaKey, mediaContentKey } from "./mediaStore";

const bytesOf = async (blob: Blob) => Array.from(new Uint8Array(await blob.arrayBuffer()));
const file = (bytes: number[], type: string) => new Blob([new Uint8Array(bytes)], { type });

describe("media store", () => {
  it("keys a file by the SHA-256 of its bytes", async () => {
    const key = await mediaContentKey(new TextEncoder().encode("abc").buffer as ArrayBuffer);
    expect(key).toBe("sha256-ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    expect(isMediaKey(key)).toBe(true);
  });

  it.each([
    ["a key in another form", "sha256-ABC"],
    ["a data address", "data:image/png;base64,AAAA"],
    ["no text", 42],
  ])("does not take %s for a key", (_name, value) => {
    expect(isMediaKey(value)).toBe(false);
  });

  it("gives back the stored bytes and type, once per content", async () => {
    const store = createMediaStore(() => new IDBFactory());
    const first = await store.put(file([1, 2, 3], "video/mp4"));
    const again = await store.put(file([1, 2, 3], "video/mp4"));
    const other = await store.put(file([9], "image/png"));
    expect(again).toBe(first);
    expect(other).not.toBe(first);
    const blob = await store.get(first);
    expect(blob?.type).toBe("video/mp4");
    expect(await bytesOf(blob!)).toEqual([1, 2, 3]);
  });

  it("keeps files across store instances of the same database and removes them", async () => {
    const factory = new IDBFactory();
    const key = await createMediaStore(() => factory).put(file([7, 7], "image/webp"));
    const later = createMediaStore(() => factory);
    expect(await bytesOf((await later.get(key))!)).toEqual([7, 7]);
    await later.remove(key);
    expect(await later.get(key)).toBeUndefined();
  });

  it("removes the files picked by key and time of the last put, one of unknown age as 0", async () => {
    const factory = new IDBFactory();
    let now = 1_000;
    const store = createMediaStore(
      () => factory,
      () => now,
    );
    const early = await store.put(file([1], "image/png"));
    now = 2_000;
    const late = await store.put(file([2], "image/png"));
    // A file kept before the time of each put was recorded.
    const unknownAge = `sha256-${"0".repeat(64)}`;
    const open = factory.open("koravent-media", 1);
    await new Promise((resolve) => (open.onsuccess = resolve));
    const write = open.result.transaction("media", "readwrite");
    write.objectStore("media").put({ type: "image/png", bytes: new ArrayBuffer(1) }, unknownAge);
    await new Promise((resolve) => (write.oncomplete = resolve));
    open.result.close();

    const seen: [string, number][] = [];
    const removed = await store.removeWhere(({ key, storedAt }) => {
      seen.push([key, storedAt]);
      return storedAt < 2_000;
    });
    expect(new Map(seen)).toEqual(
      new Map([
        [early, 1_000],
        [late, 2_000],
        [unknownAge, 0],
      ]),
    );
    expect(removed.sort()).toEqual([early, unknownAge].sort());
    expect(await store.get(early)).toBeUndefined();
    expect(await store.get(late)).toBeDefined();

    // Storing the same content again makes it young again.
    now = 3_000;
    await store.put(file([2], "image/png"));
    expect(await store.removeWhere(({ storedAt }) => storedAt < 3_000)).toEqual([]);
  });

  it("finds nothing under an unknown or malformed key", async () => {
    const store = createMediaStore(() => new IDBFactory());
    expect(await store.get(`sha256-${"0".repeat(64)}`)).toBeUndefined();
    expect(await store.get("../etc")).toBeUndefined();
  });

  it("fails the call, not the page, without IndexedDB, and tries again later", async () => {
    let factory: IDBFactory | undefined;
    const store = createMediaStore(() => factory);
    await expect(store.put(file([1], "image/png"))).rejects.toThrow();
    factory = new IDBFactory();
    expect(isMediaKey(await store.put(file([1], "image/png")))).toBe(true);
  });
});
