import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { memoryStorage } from "../test/backupStorage";
import { clearLocalDataWith } from "./clearLocalData";
import { createMediaStore } from "./mediaStore";

describe("clearLocalDataWith", () => {
  it("closes the displays, empties media and the program's keys, then loads the home page", async () => {
    const storage = memoryStorage({
      "koravent.programmes.v1": "[]",
      "koravent.account.session.v1": '{"email":"a@b.c"}',
      "dravemil.settings.v1": "{}",
      "other.app.key": "kept",
    });
    const media = createMediaStore(() => new IDBFactory());
    const logo = await media.put(new Blob(["logo"], { type: "image/png" }));
    const steps: string[] = [];
    await clearLocalDataWith({
      storage,
      closeOutputWindows: async () => void steps.push("close windows"),
      clearMedia: async () => {
        steps.push("clear media");
        await media.removeWhere(() => true);
      },
      loadHome: () => steps.push(`load home with ${storage.length} key`),
    });
    expect(steps).toEqual(["close windows", "clear media", "load home with 1 key"]);
    expect(storage.snapshot()).toEqual({ "other.app.key": "kept" });
    expect(await media.get(logo)).toBeUndefined();
  });

  it("still loads the home page when storage and media refuse", async () => {
    const storage = memoryStorage({ "koravent.a": "1", "koravent.b": "2" });
    storage.failWrite(1);
    let loaded = false;
    await clearLocalDataWith({
      storage,
      closeOutputWindows: () => Promise.reject(new Error("gone")),
      clearMedia: () => Promise.reject(new Error("blocked")),
      loadHome: () => (loaded = true),
    });
    expect(loaded).toBe(true);
  });

  it("does nothing outside a window", async () => {
    let loaded = false;
    await clearLocalDataWith({
      storage: null,
      closeOutputWindows: async () => {},
      clearMedia: async () => {},
      loadHome: () => (loaded = true),
    });
    expect(loaded).toBe(false);
  });
});
