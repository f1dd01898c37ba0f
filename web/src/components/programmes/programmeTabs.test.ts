import { describe, expect, it } from "vitest";
import type { Programme } from "../../stores/programmeStore";
import { programmesOfTab, type ProgrammeTab } from "./programmeTabs";

const programme = (id: string, fields: Partial<Programme>): Programme => ({
  id,
  name: id,
  date: "2026-03-07",
  startTime: "10:00",
  autoStart: false,
  autoStop: false,
  status: "draft",
  createdAt: 0,
  updatedAt: 0,
  items: [],
  ...fields,
});

const list = [
  programme("ready-undated", { status: "ready", date: "" }),
  programme("ready-tomorrow", { status: "ready", date: "2026-03-08" }),
  programme("ready-today", { status: "ready", date: "2026-03-07" }),
  programme("draft-older", { updatedAt: 10 }),
  programme("draft-newer", { updatedAt: 20 }),
  programme("draft-earlier-day", { date: "2026-01-01", updatedAt: 1 }),
  programme("done", { status: "completed" }),
];

describe("programme list tabs", () => {
  it.each<[ProgrammeTab, string[]]>([
    ["upcoming", ["ready-today", "ready-tomorrow", "ready-undated"]],
    ["drafts", ["draft-earlier-day", "draft-newer", "draft-older"]],
    ["previous", ["done"]],
  ])("%s lists %j in that order", (tab, expected) => {
    expect(programmesOfTab(list, tab).map((p) => p.id)).toEqual(expected);
  });
});
