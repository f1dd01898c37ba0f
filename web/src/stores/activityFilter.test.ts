import { describe, expect, it } from "vitest";
import { activityEntry } from "../test/activityEntry";
import { shownActivity, type ActivityFilter } from "./activityFilter";
import { activityCsv, type ActivityEntry } from "./activityLog";

const T0 = Date.UTC(2026, 2, 1, 9, 30, 5, 42);
const entry = (id: string, overrides: Partial<ActivityEntry> = {}) =>
  activityEntry(id, { occurredAt: T0, ...overrides });

// Oldest first, as the store keeps them.
const log = [
  entry("timer"),
  entry("launch", {
    category: "programme",
    action: "Programme launched",
    detail: "Sunday Service started",
  }),
  entry("approval", {
    category: "collaboration",
    action: "Request approved",
    detail: "Add 2 minutes",
    actor: "Stage Manager",
  }),
];

describe("the shown activity", () => {
  it.each<[string, ActivityFilter, string, string[]]>([
    ["everything, newest first", "all", "", ["approval", "launch", "timer"]],
    ["a search of blanks", "all", "   ", ["approval", "launch", "timer"]],
    ["the actor in another case", "all", "OPERATOR", ["launch", "timer"]],
    ["across the detail and the actor", "all", "started operator", ["launch"]],
    ["one category", "collaboration", "", ["approval"]],
    ["a category and a search", "timer", "launched", []],
    ["a category without entries", "quiz", "", []],
  ])("%s", (_, category, search, expected) => {
    expect(shownActivity(log, category, search).map((shown) => shown.id)).toEqual(expected);
  });
});

describe("the activity CSV", () => {
  it("writes the entries in the order given, each cell quoted and made safe", () => {
    const entries = [
      entry("a", { detail: "-5 minutes", actor: "@desk" }),
      entry("b", {
        occurredAt: T0 + 1000,
        category: "quiz",
        action: "=HYPERLINK()",
        detail: 'Answer "B" locked',
      }),
    ];
    expect(activityCsv(entries)).toBe(
      [
        '"Date and time","Category","Action","Detail","Actor"',
        '"2026-03-01T09:30:05.042Z","timer","Timer started","\'-5 minutes","\'@desk"',
        '"2026-03-01T09:30:06.042Z","quiz","\'=HYPERLINK()","Answer ""B"" locked","Operator"',
      ].join("\r\n"),
    );
  });

  it("is the 52-byte header row alone for no entries", () => {
    const text = activityCsv([]);
    expect(text).toBe('"Date and time","Category","Action","Detail","Actor"');
    expect(new TextEncoder().encode(text).length).toBe(52);
  });
});
