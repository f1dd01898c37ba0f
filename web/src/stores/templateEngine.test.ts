import { describe, expect, it } from "vitest";
import {
  LEGACY_STARTERS_REMOVED_KEY,
  TEMPLATES_SEEDED_KEY,
  TEMPLATES_STORAGE_KEY,
  createTemplateStore,
  type TemplateStorage,
} from "./templateEngine";
import { TemplateNameError } from "./templateModel";

function memoryStorage(entries: Record<string, string> = {}): TemplateStorage & {
  data: Map<string, string>;
} {
  const data = new Map(Object.entries(entries));
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => void data.set(key, value),
  };
}

function storeOn(storage: TemplateStorage | undefined) {
  let clock = 1_000;
  const store = createTemplateStore({
    now: () => (clock += 1),
    random: () => 0.5,
    storage: () => storage,
  });
  store.ensureLoaded();
  return store;
}

const stored = (name: string) => ({
  id: `tpl-${name}`,
  name,
  description: "",
  createdAt: 1,
  updatedAt: 1,
  items: [],
});
const names = (store: ReturnType<typeof storeOn>) => store.getTemplates().map((t) => t.name);

describe("first load", () => {
  it("seeds the three starters once, Live Event first", () => {
    const storage = memoryStorage();
    const store = storeOn(storage);
    expect(names(store)).toEqual(["Live Event", "Workshop or Training", "Conference Session"]);
    expect(storage.data.get(TEMPLATES_SEEDED_KEY)).toBe("1");

    const workshop = store.getTemplates()[1]!;
    const brk = workshop.items.find((item) => item.title === "Break")!;
    store.actions.removeItem(workshop.id, brk.id);
    store.actions.remove(store.getTemplates()[0]!.id);

    const again = storeOn(storage);
    expect(names(again)).toEqual(["Workshop or Training", "Conference Session"]);
    expect(again.getTemplates()[0]!.items.map((item) => item.title)).not.toContain("Break");
  });

  it("removes the earlier starters once and keeps a later template of that name", () => {
    const storage = memoryStorage({
      [TEMPLATES_SEEDED_KEY]: "1",
      [TEMPLATES_STORAGE_KEY]: JSON.stringify([stored("Sunday Service"), stored("Mine")]),
    });
    const store = storeOn(storage);
    expect(names(store)).toEqual(["Mine"]);
    expect(storage.data.get(LEGACY_STARTERS_REMOVED_KEY)).toBe("1");

    store.actions.create({ name: "Sunday Service" });
    expect(names(storeOn(storage))).toEqual(["Sunday Service", "Mine"]);
  });

  it("does not add a starter whose name is already taken in another case", () => {
    const storage = memoryStorage({
      [TEMPLATES_STORAGE_KEY]: JSON.stringify([stored("live event")]),
    });
    expect(names(storeOn(storage))).toEqual([
      "Workshop or Training",
      "Conference Session",
      "live event",
    ]);
  });

  it("skips seeding when storage cannot be read", () => {
    const broken: TemplateStorage = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
    };
    expect(names(storeOn(broken))).toEqual([]);
  });

  it("reads stored content that is not a list as an empty list", () => {
    const storage = memoryStorage({
      [TEMPLATES_SEEDED_KEY]: "1",
      [TEMPLATES_STORAGE_KEY]: '{"not":"a list"}',
    });
    expect(names(storeOn(storage))).toEqual([]);
  });
});

describe("name rules", () => {
  const taken = () =>
    storeOn(
      memoryStorage({
        [TEMPLATES_SEEDED_KEY]: "1",
        [TEMPLATES_STORAGE_KEY]: JSON.stringify([
          stored("Conference Session"),
          stored("Conference Session 2"),
        ]),
      }),
    );

  it.each([
    ["  conference session  ", undefined, 'A template named "conference session" already exists.'],
    ["CONFERENCE SESSION", "tpl-Conference Session", undefined],
    ["   ", undefined, "Template name is required."],
    ["", undefined, "Template name is required."],
    ["Conference Session 3", undefined, undefined],
  ])("nameError(%j, %j) gives %j", (name, exceptId, expected) => {
    expect(taken().actions.nameError(name, exceptId)).toBe(expected);
  });

  it.each([
    ["Conference Session", "Conference Session 3"],
    ["  Workshop  ", "Workshop"],
    ["   ", "Untitled Template"],
  ])("suggestName(%j) gives %j", (base, expected) => {
    expect(taken().actions.suggestName(base)).toBe(expected);
  });

  it("refuses a taken name on create, update and duplicate", () => {
    const store = taken();
    expect(() => store.actions.create({ name: "  Conference Session  " })).toThrow(
      TemplateNameError,
    );
    expect(() =>
      store.actions.update("tpl-Conference Session 2", { name: "conference session" }),
    ).toThrow('A template named "conference session" already exists.');
    expect(() => store.actions.duplicate("tpl-Conference Session", "Conference Session 2")).toThrow(
      TemplateNameError,
    );
  });

  it("allows saving a template under its own name in other capitals", () => {
    const store = taken();
    store.actions.update("tpl-Conference Session", { name: " CONFERENCE SESSION " });
    expect(names(store)).toContain("CONFERENCE SESSION");
  });

  it("duplicates under a suggested name with the same items", () => {
    const store = taken();
    const source = store.actions.create({
      name: "Gala",
      items: [{ title: "Opening", durationSeconds: 299.6, pacePolicy: "optional" }],
    });
    const copy = store.actions.duplicate(source.id)!;
    expect(copy.name).toBe("Gala Copy");
    expect(copy.items).toMatchObject([
      { title: "Opening", durationSeconds: 300, pacePolicy: "optional", notes: "", order: 0 },
    ]);
    expect(store.actions.duplicate("tpl-unknown")).toBeUndefined();
  });
});

describe("stored list", () => {
  const starters = ["Live Event", "Workshop or Training", "Conference Session"];

  it.each([
    ["null", null],
    ["an entry without items", { id: "tpl-bare", name: "Bare" }],
    ["an entry whose items are not a list", { id: "tpl-odd", name: "Odd", items: "none" }],
    ["an entry without a text id", { id: 7, name: "Seven", items: [] }],
    ["a text", "tpl-text"],
  ])("drops %s and still seeds the starters", (_name, entry) => {
    const storage = memoryStorage({
      [TEMPLATES_STORAGE_KEY]: JSON.stringify([entry, stored("Mine")]),
    });
    const store = storeOn(storage);
    expect(names(store)).toEqual([...starters, "Mine"]);
    expect(storage.data.get(TEMPLATES_SEEDED_KEY)).toBe("1");
    expect(() => store.actions.suggestName("Mine")).not.toThrow();
  });

  it("shapes names and items as the programme list is shaped", () => {
    const store = storeOn(
      memoryStorage({
        [TEMPLATES_SEEDED_KEY]: "1",
        [TEMPLATES_STORAGE_KEY]: JSON.stringify([
          {
            id: "tpl-1",
            name: 12,
            description: { text: "no" },
            items: [
              { id: "tit-a", title: 7, durationSeconds: "300", order: 4, pacePolicy: "urgent" },
              null,
              { id: "tit-b", title: "Close", durationSeconds: 89.6, pacePolicy: "optional" },
            ],
          },
        ]),
      }),
    );
    const [template] = store.getTemplates();
    expect(template).toMatchObject({ id: "tpl-1", name: "", description: "" });
    expect(template!.items).toEqual([
      {
        id: "tit-a",
        templateId: "tpl-1",
        order: 0,
        title: "",
        durationSeconds: 0,
        notes: "",
        pacePolicy: "flexible",
      },
      {
        id: "tit-b",
        templateId: "tpl-1",
        order: 1,
        title: "Close",
        durationSeconds: 90,
        notes: "",
        pacePolicy: "optional",
      },
    ]);
  });

  it("gives items stored without an id distinct fresh ids, edited one at a time", () => {
    const storage = memoryStorage({
      [TEMPLATES_SEEDED_KEY]: "1",
      [TEMPLATES_STORAGE_KEY]: JSON.stringify([
        {
          ...stored("Gala"),
          items: [{ title: "Opening" }, { id: "", title: "Toast" }, { id: null, title: "Close" }],
        },
      ]),
    });
    const store = storeOn(storage);
    const ids = store.getTemplates()[0]!.items.map((item) => item.id);
    expect(new Set(ids).size).toBe(3);
    ids.forEach((id) => expect(id).toMatch(/^tit-[0-9a-z]+-[0-9a-z]{6}$/));

    store.actions.updateItem("tpl-Gala", ids[1]!, { title: "Speeches" });
    const titles = () => store.getTemplates()[0]!.items.map((item) => item.title);
    expect(titles()).toEqual(["Opening", "Speeches", "Close"]);
    // The fresh ids are written with the change, so the next load finds the same items.
    const reloaded = storeOn(storage).getTemplates()[0]!;
    expect(reloaded.items.map((item) => item.id)).toEqual(ids);
  });
});
