import { beforeEach, describe, expect, it } from "vitest";
import { refuseStorageWrites } from "../test/storage";
import { MIGRATION_MARKER_KEY, migrateStorage } from "./migration";

function storageContents(): Record<string, string> {
  const contents: Record<string, string> = {};
  for (let index = 0; index < localStorage.length; index += 1) {
    const key = localStorage.key(index)!;
    contents[key] = localStorage.getItem(key)!;
  }
  return contents;
}

function seed(entries: Record<string, string>) {
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
}

beforeEach(() => localStorage.clear());

describe("migrateStorage", () => {
  it.each([
    [
      "copies an old key without a new one",
      { "dravemil.settings.v1": '{"revision":3}' },
      { "dravemil.settings.v1": '{"revision":3}', "koravent.settings.v1": '{"revision":3}' },
    ],
    [
      "keeps a new key that already holds a value",
      { "dravemil.programmes.v1": "[1]", "koravent.programmes.v1": "[2]" },
      { "dravemil.programmes.v1": "[1]", "koravent.programmes.v1": "[2]" },
    ],
    [
      "keeps a new key that holds an empty text",
      { "dravemil.templates.v1": "[1]", "koravent.templates.v1": "" },
      { "dravemil.templates.v1": "[1]", "koravent.templates.v1": "" },
    ],
    [
      "only marks a profile without old keys",
      { "koravent.theme.v1": "dark" },
      { "koravent.theme.v1": "dark" },
    ],
    ["copies the bare prefix", { "dravemil.": "x" }, { "dravemil.": "x", "koravent.": "x" }],
    [
      "ignores keys that merely contain the old word",
      { "my.dravemil.notes": "a", "Dravemil.settings": "b" },
      { "my.dravemil.notes": "a", "Dravemil.settings": "b" },
    ],
    [
      "copies raw text without parsing",
      { "dravemil.reports.v1": "not json {" },
      { "dravemil.reports.v1": "not json {", "koravent.reports.v1": "not json {" },
    ],
  ])("%s", (_name, before, after) => {
    seed(before);
    migrateStorage();
    expect(storageContents()).toEqual({ ...after, [MIGRATION_MARKER_KEY]: "complete" });
  });

  it("does nothing once the marker is set, even for old keys written later", () => {
    migrateStorage();
    seed({ "dravemil.activity.v1": "[]" });
    migrateStorage();
    expect(localStorage.getItem("koravent.activity.v1")).toBeNull();
  });

  it("leaves the marker unset after a storage failure and completes on the next run", () => {
    seed({ "dravemil.a": "1", "dravemil.b": "2" });
    const failing = refuseStorageWrites("koravent.b");
    expect(() => migrateStorage()).not.toThrow();
    expect(localStorage.getItem(MIGRATION_MARKER_KEY)).toBeNull();

    failing.mockRestore();
    migrateStorage();
    expect(storageContents()).toEqual({
      "dravemil.a": "1",
      "dravemil.b": "2",
      "koravent.a": "1",
      "koravent.b": "2",
      [MIGRATION_MARKER_KEY]: "complete",
    });
  });
});
