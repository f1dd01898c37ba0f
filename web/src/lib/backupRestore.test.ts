import { describe, expect, it, vi } from "vitest";
import { createMediaStore } from "./mediaStore";
import { IDBFactory } from "fake-indexeddb";
import { backupFileText, memoryStorage, type MemoryStorage } from "../test/backupStorage";
import { parseBackup, type ParsedBackup } from "./backupFile";
import { RESTORE_TEXTS, restoreBackupWith, type RestoreContext } from "./backupRestore";
import { createOutputsEngine, OUTPUTS_LIVE_STORAGE_KEY } from "../stores/outputsEngine";
import { builtInOutput } from "../stores/outputsModel";

const NOW = 1_800_000_000_000;

const backupOf = (data: Record<string, string>): ParsedBackup => parseBackup(backupFileText(data));

function restore(
  storage: MemoryStorage,
  backup: ParsedBackup,
  held: Record<string, number> = {},
  order: string[] = [],
) {
  const context: RestoreContext = {
    storage,
    now: NOW,
    closeOutputWindows: vi.fn(async () => void order.push("close windows")),
    heldRevision: (key) => held[key] ?? 0,
  };
  return restoreBackupWith(backup, context);
}

const stage = (name: string) => ({ ...builtInOutput(), name });

// Every listed key, a live outputs record and the quiz of two accounts.
const before = {
  "koravent.activity.v1": "[1]",
  "koravent.outputs.v1": JSON.stringify([stage("Old stage")]),
  "koravent.outputs.live.v1": JSON.stringify({
    revision: 9,
    updatedAt: 5,
    outputs: [{ ...stage("Old stage"), blackout: true }],
  }),
  "koravent.programmes.v1": "[2]",
  "koravent.reports.v1": "[3]",
  "koravent.quiz.v1": "{}",
  "koravent.settings.v1": JSON.stringify({ revision: 7, updatedAt: 1, settings: {} }),
  "koravent.templates.seeded.v1": "true",
  "koravent.templates.v1": "[4]",
  "koravent.theme.v1": "light",
  "koravent.timer-rooms.v1": JSON.stringify({ revision: 2, rooms: [] }),
  "koravent.quiz.signed-out.v2": JSON.stringify({ revision: 3 }),
  "koravent.quiz-history.k3m9.v1": "[]",
  "koravent.timer.v1": '{"live":false}',
  "dravemil.programmes.v1": "[]",
};

describe("restoreBackupWith", () => {
  it("writes the backup's keys, empties the rest of the set and leaves other keys alone", async () => {
    const storage = memoryStorage(before);
    const order: string[] = [];
    await restore(
      storage,
      backupOf({ "koravent.programmes.v1": "[9]", "koravent.theme.v1": "dark" }),
      {},
      order,
    );
    expect(order).toEqual(["close windows"]);
    expect(storage.snapshot()).toEqual({
      "dravemil.programmes.v1": "[]",
      "koravent.programmes.v1": "[9]",
      "koravent.theme.v1": "dark",
      "koravent.timer.v1": '{"live":false}',
    });
  });

  it.each([1, 6, 11, 13])(
    "a failure of write %i puts every key of the set back",
    async (failing) => {
      const storage = memoryStorage(before);
      const backup = backupOf({
        "koravent.outputs.v1": JSON.stringify([stage("New stage")]),
        "koravent.settings.v1": JSON.stringify({ revision: 1, updatedAt: 1, settings: {} }),
        "koravent.quiz.k3m9.v2": JSON.stringify({ revision: 1 }),
      });
      storage.failWrite(failing);
      await expect(restore(storage, backup)).rejects.toThrow(new Error(RESTORE_TEXTS.failed));
      expect(storage.snapshot()).toEqual(memoryStorage(before).snapshot());
    },
  );

  it("refuses outside a window", async () => {
    const context = {
      storage: null,
      now: NOW,
      closeOutputWindows: async () => {},
      heldRevision: () => 0,
    };
    await expect(restoreBackupWith(backupOf({}), context)).rejects.toThrow(
      new Error(RESTORE_TEXTS.appOnly),
    );
  });

  it.each([
    ["the backup's own", 40, 7, 3, 41],
    ["the stored one", 2, 30, 3, 31],
    ["this window's held one", 2, 7, 50, 51],
  ])("a replicated state outranks %s", async (_, own, stored, held, expected) => {
    const settings = (revision: number) =>
      JSON.stringify({ revision, updatedAt: 1, settings: { organisationName: "A" } });
    const storage = memoryStorage({
      "koravent.settings.v1": settings(stored),
      "koravent.quiz.signed-out.v2": JSON.stringify({ revision: stored }),
    });
    await restore(
      storage,
      backupOf({
        "koravent.settings.v1": settings(own),
        "koravent.quiz.signed-out.v2": JSON.stringify({ revision: own, phase: "setup" }),
        "koravent.timer-rooms.v1": JSON.stringify({ revision: own, rooms: [] }),
        "koravent.programmes.v1": JSON.stringify({ revision: 1 }),
      }),
      { "koravent.settings.v1": held, "koravent.quiz.signed-out.v2": held },
    );
    const read = (key: string) => JSON.parse(storage.texts.get(key)!) as Record<string, unknown>;
    expect(read("koravent.settings.v1")).toEqual({
      revision: expected,
      updatedAt: NOW,
      settings: { organisationName: "A" },
    });
    expect(read("koravent.quiz.signed-out.v2")).toEqual({
      revision: expected,
      updatedAt: NOW,
      phase: "setup",
    });
    expect(read("koravent.timer-rooms.v1").revision).toBe(Math.max(own, 0) + 1);
    // Programmes are not replicated by revision: their text stays as saved.
    expect(storage.texts.get("koravent.programmes.v1")).toBe('{"revision":1}');
  });

  it("removes the live outputs when the backup has none", async () => {
    const storage = memoryStorage(before);
    await restore(storage, backupOf({}));
    expect(storage.texts.has(OUTPUTS_LIVE_STORAGE_KEY)).toBe(false);
  });

  it("restored outputs hold after a fresh outputs engine starts from storage", async () => {
    const storage = memoryStorage(before);
    await restore(
      storage,
      backupOf({ "koravent.outputs.v1": JSON.stringify([stage("Restored stage")]) }),
      { [OUTPUTS_LIVE_STORAGE_KEY]: 12 },
    );
    const live = JSON.parse(storage.texts.get(OUTPUTS_LIVE_STORAGE_KEY)!) as {
      revision: number;
      updatedAt: number;
    };
    expect([live.revision, live.updatedAt]).toEqual([13, NOW]);

    const engine = createOutputsEngine({
      channel: { start: () => {}, publish: () => {}, onState: () => {}, onRequest: () => {} },
      now: () => NOW,
      newOutputId: () => "output-1",
      readStored: (key) => JSON.parse(storage.texts.get(key) ?? "null") as unknown,
      writeStored: (key, text) => storage.texts.set(key, text),
      mediaStore: createMediaStore(() => new IDBFactory()),
    });
    engine.ensureStarted();
    const [output] = engine.getState().outputs;
    expect(output).toMatchObject({ name: "Restored stage", blackout: false, identifyUntil: null });
  });
});
