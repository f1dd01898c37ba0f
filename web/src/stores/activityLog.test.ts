import { beforeEach, describe, expect, it, vi } from "vitest";
import { refuseStorageWrites } from "../test/storage";
import {
  ACTIVITY_LOG_LIMIT,
  ACTIVITY_STORAGE_KEY,
  createActivityLog,
  type ActivityEntry,
} from "./activityLog";

const T0 = Date.UTC(2025, 2, 9, 9, 0, 0);
let clockNow = T0;
const clock = { now: () => clockNow };

const stored = (): ActivityEntry[] =>
  JSON.parse(localStorage.getItem(ACTIVITY_STORAGE_KEY) ?? "null");

function entry(overrides: Record<string, unknown> = {}) {
  return {
    id: "e1",
    occurredAt: T0,
    category: "timer",
    action: "Timer started",
    detail: "20:00 countdown started.",
    actor: "Operator",
    ...overrides,
  };
}

// A write made by another window: the key changes, then this window hears the storage event.
function writtenElsewhere(text: string | null) {
  if (text === null) localStorage.removeItem(ACTIVITY_STORAGE_KEY);
  else localStorage.setItem(ACTIVITY_STORAGE_KEY, text);
  window.dispatchEvent(new StorageEvent("storage", { key: ACTIVITY_STORAGE_KEY, newValue: text }));
}

beforeEach(() => {
  localStorage.clear();
  clockNow = T0;
});

describe("logActivity", () => {
  it("adds a complete entry and writes the whole list", () => {
    const log = createActivityLog(clock);
    const listener = vi.fn();
    log.subscribe(listener);
    log.log("quiz", "Quiz started", "Round one began.");
    const [added] = log.entries();
    expect(added).toEqual({
      id: expect.stringMatching(
        /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
      ),
      occurredAt: T0,
      category: "quiz",
      action: "Quiz started",
      detail: "Round one began.",
      actor: "Operator",
    });
    expect(stored()).toEqual([added]);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["action", "  " + "a".repeat(100) + "  ", "a".repeat(80)],
    ["detail", " " + "d".repeat(300), "d".repeat(240)],
    ["actor", "  Pastor Jo  ", "Pastor Jo"],
    ["actor", "x".repeat(81), "x".repeat(80)],
    ["actor", "   ", "Operator"],
  ] as const)("trims and cuts the %s %#", (field, given, kept) => {
    const log = createActivityLog(clock);
    const texts = { action: "A", detail: "D", actor: "Operator", [field]: given };
    log.log("collaboration", texts.action, texts.detail, texts.actor);
    expect(log.entries()[0]?.[field]).toBe(kept);
  });

  it("keeps the newest 750 entries, dropping the oldest first", () => {
    const log = createActivityLog(clock);
    for (let n = 1; n <= ACTIVITY_LOG_LIMIT + 1; n += 1) {
      clockNow = T0 + n;
      log.log("timer", `Entry ${n}`, "");
    }
    const entries = log.entries();
    expect(entries).toHaveLength(ACTIVITY_LOG_LIMIT);
    expect(entries[0]?.action).toBe("Entry 2");
    expect(entries.at(-1)?.action).toBe("Entry 751");
    expect(stored()).toHaveLength(ACTIVITY_LOG_LIMIT);
  });

  it("keeps the list in memory when storage refuses the write", () => {
    refuseStorageWrites();
    const log = createActivityLog(clock);
    log.log("system", "Check", "Still here.");
    expect(log.entries().map((e) => e.action)).toEqual(["Check"]);
  });
});

describe("loading", () => {
  it.each([
    ["a valid list", JSON.stringify([entry()]), ["e1"]],
    [
      "an unknown category",
      JSON.stringify([entry({ category: "debug" }), entry({ id: "e2" })]),
      ["e2"],
    ],
    ["a time given as text", JSON.stringify([entry({ occurredAt: "9:00" })]), []],
    ["a missing actor", JSON.stringify([entry({ actor: undefined })]), []],
    ["text that is not JSON", "[{oops", []],
    ["JSON that is no list", '{"id":"e1"}', []],
  ])("from %s", (_name, text, ids) => {
    localStorage.setItem(ACTIVITY_STORAGE_KEY, text);
    expect(
      createActivityLog(clock)
        .entries()
        .map((e) => e.id),
    ).toEqual(ids);
  });

  it("keeps only the newest 750 of a longer stored list", () => {
    const many = Array.from({ length: 800 }, (_, n) => entry({ id: `e${n}` }));
    localStorage.setItem(ACTIVITY_STORAGE_KEY, JSON.stringify(many));
    const entries = createActivityLog(clock).entries();
    expect(entries).toHaveLength(750);
    expect(entries[0]?.id).toBe("e50");
  });
});

describe("other windows", () => {
  it.each([
    ["a new list", JSON.stringify([entry({ id: "x" }), entry({ category: "debug" })]), ["x"]],
    ["a cleared list", "[]", []],
    ["a removed key", null, []],
    ["text that is not JSON (ignored)", "nope", ["mine"]],
  ])("replaces the log on %s", (_name, text, ids) => {
    localStorage.setItem(ACTIVITY_STORAGE_KEY, JSON.stringify([entry({ id: "mine" })]));
    const log = createActivityLog(clock);
    const listener = vi.fn();
    log.subscribe(listener);
    writtenElsewhere(text);
    expect(log.entries().map((e) => e.id)).toEqual(ids);
    expect(listener).toHaveBeenCalledTimes(text === "nope" ? 0 : 1);
  });

  it("gives the same list object until the log changes", () => {
    const log = createActivityLog(clock);
    const before = log.entries();
    expect(log.entries()).toBe(before);
    log.log("timer", "A", "");
    expect(log.entries()).not.toBe(before);
  });

  it("clears to an empty stored list and tells the subscribers", () => {
    localStorage.setItem(ACTIVITY_STORAGE_KEY, JSON.stringify([entry()]));
    const log = createActivityLog(clock);
    const listener = vi.fn();
    log.subscribe(listener);
    log.clear();
    expect(log.entries()).toEqual([]);
    expect(localStorage.getItem(ACTIVITY_STORAGE_KEY)).toBe("[]");
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
