import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { canEditProgramme } from "../lib/workspaceRights";
import { setGuest, storeAccount } from "../test/account";
import { refuseStorageWrites } from "../test/storage";
import {
  createProgrammeStore,
  PROGRAMME_REMOVED_EVENT,
  PROGRAMMES_STORAGE_KEY,
} from "./programmeEngine";
import type { Programme } from "./programmeModel";

const T0 = new Date("2026-03-07T09:41:00").getTime();
let now = T0;

// Distinct ids within one millisecond need a random source that moves.
function steppingRandom() {
  let value = 0;
  return () => (value = (value + 0.3819660113) % 1);
}

function setup() {
  const store = createProgrammeStore({
    now: () => now,
    random: steppingRandom(),
    canEdit: canEditProgramme,
  });
  store.ensureLoaded();
  return { store, actions: store.actions };
}

const stored = (): Programme[] =>
  JSON.parse(localStorage.getItem(PROGRAMMES_STORAGE_KEY) ?? "null");

// A write made by another window: the key changes, then this window hears the storage event.
function writtenElsewhere(text: string | null) {
  if (text === null) localStorage.removeItem(PROGRAMMES_STORAGE_KEY);
  else localStorage.setItem(PROGRAMMES_STORAGE_KEY, text);
  window.dispatchEvent(
    new StorageEvent("storage", { key: PROGRAMMES_STORAGE_KEY, newValue: text }),
  );
}

function threeItems() {
  const { store, actions } = setup();
  const programme = actions.create({
    name: "Sunday Service",
    items: [
      { title: "Welcome", durationSeconds: 300 },
      { title: "Worship", durationSeconds: 1200, pacePolicy: "protected" },
      { title: "Notices", durationSeconds: 180, pacePolicy: "optional" },
    ],
  });
  now += 60_000;
  const titles = () => store.getProgramme(programme.id)!.items.map((item) => item.title);
  const orders = () => store.getProgramme(programme.id)!.items.map((item) => item.order);
  return { store, actions, id: programme.id, titles, orders };
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  now = T0;
});

describe("create", () => {
  it("fills a programme made from nothing and puts it first", () => {
    const { store, actions } = setup();
    const older = actions.create({ name: "Older" });
    const made = actions.create();
    expect(made).toEqual({
      id: expect.stringMatching(/^prg-[0-9a-z]+-[0-9a-z]{6}$/),
      name: "Untitled Programme",
      date: "2026-03-07",
      startTime: "09:41",
      autoStart: false,
      autoStop: false,
      status: "draft",
      createdAt: T0,
      updatedAt: T0,
      items: [],
    });
    expect(store.getProgrammes()).toEqual([made, older]);
    expect(stored()).toEqual([made, older]);
  });

  it("takes the items in order with whole durations and leaves out macro ids", () => {
    const { actions } = setup();
    const made = actions.create({
      syncOrganisationId: "org-a",
      items: [
        { title: "Welcome", durationSeconds: 299.6, proPresenterMacroId: "m1" } as never,
        { title: "Prayer", durationSeconds: -4, notes: "kneel", pacePolicy: "optional" },
      ],
    });
    expect(made.syncOrganisationId).toBe("org-a");
    expect(made.items).toEqual([
      {
        id: expect.stringMatching(/^itm-/),
        programmeId: made.id,
        order: 0,
        title: "Welcome",
        durationSeconds: 300,
        notes: "",
        pacePolicy: "flexible",
      },
      expect.objectContaining({
        order: 1,
        durationSeconds: 0,
        notes: "kneel",
        pacePolicy: "optional",
      }),
    ]);
  });

  it.each([
    ["absent", {}, "2026-03-07", "09:41"],
    ["given as empty text (an imported draft)", { date: "", startTime: "" }, "", ""],
    ["given", { date: "2026-04-05", startTime: "18:30" }, "2026-04-05", "18:30"],
  ])("a date and start time %s", (_, draft, date, startTime) => {
    const { actions } = setup();
    expect(actions.create(draft)).toMatchObject({ date, startTime });
  });
});

describe("item operations", () => {
  it("rounds and floors durations, and keeps them when only the title changes", () => {
    const { store, actions, id } = threeItems();
    actions.addItem(id, { title: "Sermon", durationSeconds: 299.6 });
    const sermon = store.getProgramme(id)!.items[3]!;
    expect(sermon).toMatchObject({ order: 3, durationSeconds: 300, pacePolicy: "flexible" });
    actions.updateItem(id, sermon.id, { durationSeconds: -5 });
    expect(store.getProgramme(id)!.items[3]!.durationSeconds).toBe(0);
    actions.updateItem(id, sermon.id, { title: "Message" });
    expect(store.getProgramme(id)!.items[3]).toMatchObject({
      title: "Message",
      durationSeconds: 0,
    });
    // Three changes within one millisecond: each stamps a later time than the one before.
    expect(store.getProgramme(id)!.updatedAt).toBe(now + 2);
  });

  // A clock behind the programme's last change still moves the change time forward, so an
  // edit made here is never older than the version it started from.
  it.each([
    ["ahead of the last change", 5_000, 5_000],
    ["at the last change", 0, 1],
    ["ten minutes behind it", -600_000, 1],
  ])("stamps a change made with the clock %s", (_case, offset, expectedAfterLast) => {
    const { store, actions, id } = threeItems();
    const last = store.getProgramme(id)!.updatedAt;
    now = last + offset;
    actions.update(id, { name: "Evening Service" });
    expect(store.getProgramme(id)!.updatedAt).toBe(last + expectedAfterLast);
    expect(stored()[0]!.updatedAt).toBe(last + expectedAfterLast);
  });

  it("renumbers after duplicate and remove", () => {
    const { store, actions, id, titles, orders } = threeItems();
    const worship = store.getProgramme(id)!.items[1]!;
    actions.duplicateItem(id, worship.id);
    expect(titles()).toEqual(["Welcome", "Worship", "Worship", "Notices"]);
    expect(store.getProgramme(id)!.items[2]!.id).not.toBe(worship.id);
    expect(orders()).toEqual([0, 1, 2, 3]);
    actions.removeItem(id, worship.id);
    expect(titles()).toEqual(["Welcome", "Worship", "Notices"]);
    expect(orders()).toEqual([0, 1, 2]);
  });

  it.each([
    [0, 9, ["Worship", "Notices", "Welcome"]],
    [2, 0, ["Notices", "Welcome", "Worship"]],
    [1, -3, ["Worship", "Welcome", "Notices"]],
    [5, 1, ["Welcome", "Worship", "Notices"]],
    [1, 1, ["Welcome", "Worship", "Notices"]],
  ])("moveItem from %d to %d", (from, to, expected) => {
    const { store, actions, id, titles, orders } = threeItems();
    actions.moveItem(id, from, to);
    expect(titles()).toEqual(expected);
    expect(orders()).toEqual([0, 1, 2]);
    expect(store.getProgramme(id)!.updatedAt).toBe(now);
  });

  it("writes and notifies for an unknown programme without changing the list", () => {
    const { store, actions } = threeItems();
    const before = store.getProgrammes();
    const listener = vi.fn();
    store.subscribe(listener);
    actions.update("prg-unknown", { name: "Ghost" });
    expect(store.getProgrammes()).toBe(before);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe("programmes shared with a workspace", () => {
  function syncedProgramme() {
    const { store, actions } = setup();
    const programme = actions.create({ name: "Shared", syncOrganisationId: "org-a" });
    return { store, actions, programme };
  }

  it.each([
    ["a viewer of its workspace", () => storeAccount("org-a", "viewer")],
    ["an owner of another workspace", () => storeAccount("org-b", "owner")],
    ["an owner in guest mode", () => (storeAccount("org-a", "owner"), setGuest(true))],
    ["nobody signed in", () => {}],
  ])("refuses every change by %s, silently", (_who, arrange) => {
    const { store, actions, programme } = syncedProgramme();
    arrange();
    const before = localStorage.getItem(PROGRAMMES_STORAGE_KEY);
    const listener = vi.fn();
    const removed = vi.fn();
    store.subscribe(listener);
    window.addEventListener(PROGRAMME_REMOVED_EVENT, removed);
    actions.update(programme.id, { name: "Changed" });
    actions.setStatus(programme.id, "ready");
    actions.addItem(programme.id, { title: "Extra" });
    actions.remove(programme.id);
    window.removeEventListener(PROGRAMME_REMOVED_EVENT, removed);
    expect(store.getProgramme(programme.id)).toEqual(programme);
    expect(localStorage.getItem(PROGRAMMES_STORAGE_KEY)).toBe(before);
    expect(listener).not.toHaveBeenCalled();
    expect(removed).not.toHaveBeenCalled();
    expect(actions.create({ name: "Mine" }).name).toBe("Mine");
  });

  it("lets a planner of its workspace remove it, announcing the whole programme first", () => {
    const { store, actions, programme } = syncedProgramme();
    storeAccount("org-a", "planner");
    const seen: unknown[] = [];
    const onRemoved = (event: Event) =>
      seen.push([(event as CustomEvent).detail, store.getProgramme(programme.id) !== undefined]);
    window.addEventListener(PROGRAMME_REMOVED_EVENT, onRemoved);
    actions.remove(programme.id);
    window.removeEventListener(PROGRAMME_REMOVED_EVENT, onRemoved);
    expect(seen).toEqual([[programme, true]]);
    expect(store.getProgramme(programme.id)).toBeUndefined();
    expect(stored()).toEqual([]);
  });
});

describe("stored list", () => {
  it.each([["{}"], ['"text"'], ["{broken"], ["null"]])(
    "reads %s as an empty list and replaces it on the next write",
    (text) => {
      localStorage.setItem(PROGRAMMES_STORAGE_KEY, text);
      const { store, actions } = setup();
      expect(store.getProgrammes()).toEqual([]);
      const made = actions.create();
      expect(stored()).toEqual([made]);
    },
  );

  it("shapes entries so an older or restored list renders", () => {
    localStorage.setItem(
      PROGRAMMES_STORAGE_KEY,
      JSON.stringify([
        {
          id: "prg-1",
          name: "Evening",
          items: [
            { id: "itm-b", title: 7, durationSeconds: "300", order: 5, pacePolicy: "urgent" },
            "not an item",
            {
              id: "itm-c",
              title: "Close",
              durationSeconds: 89.6,
              order: 9,
              pacePolicy: "optional",
            },
          ],
        },
        { id: 42, items: [] },
        { id: "prg-2" },
        "prg-3",
        null,
      ]),
    );
    const { store } = setup();
    expect(store.getProgrammes().map((programme) => programme.id)).toEqual(["prg-1"]);
    expect(store.getProgramme("prg-1")!.items).toEqual([
      expect.objectContaining({
        id: "itm-b",
        title: "",
        durationSeconds: 0,
        order: 0,
        pacePolicy: "flexible",
      }),
      expect.objectContaining({
        id: "itm-c",
        title: "Close",
        durationSeconds: 90,
        order: 1,
        pacePolicy: "optional",
      }),
    ]);
  });

  it("gives items stored without an id distinct fresh ids", () => {
    localStorage.setItem(
      PROGRAMMES_STORAGE_KEY,
      JSON.stringify([{ id: "prg-1", items: [{ title: "Welcome" }, { id: "", title: "Close" }] }]),
    );
    const { store, actions } = setup();
    const ids = store.getProgramme("prg-1")!.items.map((item) => item.id);
    expect(new Set(ids).size).toBe(2);
    ids.forEach((id) => expect(id).toMatch(/^itm-[0-9a-z]+-[0-9a-z]{6}$/));
    actions.updateItem("prg-1", ids[0]!, { title: "Hello" });
    expect(store.getProgramme("prg-1")!.items.map((item) => item.title)).toEqual([
      "Hello",
      "Close",
    ]);
  });

  it("takes the list another window wrote, and an empty one when the key is removed", () => {
    const { store } = setup();
    const listener = vi.fn();
    store.subscribe(listener);
    writtenElsewhere(JSON.stringify([{ id: "prg-x", name: "From elsewhere", items: [] }]));
    expect(store.getProgrammes().map((programme) => programme.name)).toEqual(["From elsewhere"]);
    writtenElsewhere(null);
    expect(store.getProgrammes()).toEqual([]);
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it("keeps changes in memory when storage refuses them", () => {
    const { store, actions } = setup();
    refuseStorageWrites();
    const made = actions.create({ name: "Unsaved" });
    expect(store.getProgramme(made.id)?.name).toBe("Unsaved");
  });
});

describe("hooks", () => {
  // The store, the account gate's context and the session writers as one fresh set of modules.
  async function freshModules() {
    vi.resetModules();
    return { ...(await import("./programmeStore")), ...(await import("../test/account")) };
  }

  it("list only the programmes of the active workspace, following the stored session", async () => {
    localStorage.setItem(
      PROGRAMMES_STORAGE_KEY,
      JSON.stringify([
        { id: "prg-local", name: "Local", items: [] },
        { id: "prg-a", name: "Shared A", syncOrganisationId: "org-a", items: [] },
      ]),
    );
    const { useProgrammes, useProgramme, accountModeWrapper, storeAccount } = await freshModules();
    const signedIn = { wrapper: accountModeWrapper("authenticated") };
    const list = renderHook(() => useProgrammes().map((p) => p.name), signedIn);
    const shared = renderHook(() => useProgramme("prg-a")?.name, signedIn);
    expect(list.result.current).toEqual(["Local"]);
    act(() => storeAccount("org-b", "owner"));
    expect(list.result.current).toEqual(["Local"]);
    act(() => storeAccount("org-a", "viewer"));
    expect(list.result.current).toEqual(["Local", "Shared A"]);
    expect(shared.result.current).toBe("Shared A");

    const guest = { wrapper: accountModeWrapper("guest") };
    expect(renderHook(() => useProgrammes().map((p) => p.name), guest).result.current).toEqual([
      "Local",
    ]);
    expect(renderHook(() => useProgramme("prg-a"), guest).result.current).toBeUndefined();
    // Outside a gate a window is a guest.
    expect(renderHook(() => useProgramme("prg-a")).result.current).toBeUndefined();
  });
});
