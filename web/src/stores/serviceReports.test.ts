import { beforeEach, describe, expect, it, vi } from "vitest";
import { liveSession, sessionItem } from "../test/liveSession";
import { refuseStorageWrites } from "../test/storage";
import type { LiveSession } from "./liveSessionModel";
import {
  createServiceReports,
  REPORT_LIST_LIMIT,
  REPORTS_STORAGE_KEY,
  type ServiceReport,
} from "./serviceReports";

const T0 = 1_741_000_000_000;
const clock = { now: () => T0 + 5_000 };

function completed(id = "ls-1", overrides: Partial<LiveSession> = {}): LiveSession {
  return liveSession(
    [
      sessionItem("lsi-1", {
        title: "Welcome",
        status: "completed",
        actualDuration: 290,
        adjustedDuration: 360,
      }),
      sessionItem("lsi-2", { title: "Notices", status: "not-run" }),
    ],
    { id, status: "completed", actualStart: T0, actualEnd: T0 + 3_000, ...overrides },
  );
}

const stored = (): ServiceReport[] =>
  JSON.parse(localStorage.getItem(REPORTS_STORAGE_KEY) ?? "null");

// What the browser does for every other window when one window writes the key.
function announceWrite() {
  window.dispatchEvent(
    new StorageEvent("storage", {
      key: REPORTS_STORAGE_KEY,
      newValue: localStorage.getItem(REPORTS_STORAGE_KEY),
    }),
  );
}

function validReport(overrides: Record<string, unknown> = {}) {
  return {
    id: "ls-ok",
    programmeId: "prg-1",
    programmeName: "Sunday",
    scheduledStart: null,
    actualStart: T0,
    actualEnd: T0 + 60_000,
    createdAt: T0,
    items: [
      {
        id: "lsi-1",
        title: "Welcome",
        plannedSeconds: 60,
        allocatedSeconds: 60,
        actualSeconds: null,
        status: "completed",
      },
    ],
    ...overrides,
  };
}

beforeEach(() => localStorage.clear());

describe("recordCompletedSession", () => {
  it("freezes the session into a report", () => {
    const reports = createServiceReports(clock);
    const listener = vi.fn();
    reports.subscribe(listener);
    reports.record(completed("ls-1", { scheduledStart: T0 - 60_000 }));
    const expected: ServiceReport = {
      id: "ls-1",
      programmeId: "prg-test",
      programmeName: "Sunday Service",
      scheduledStart: T0 - 60_000,
      actualStart: T0,
      actualEnd: T0 + 3_000,
      createdAt: T0 + 5_000,
      items: [
        {
          id: "lsi-1",
          title: "Welcome",
          plannedSeconds: 600,
          allocatedSeconds: 360,
          actualSeconds: 290,
          status: "completed",
        },
        {
          id: "lsi-2",
          title: "Notices",
          plannedSeconds: 600,
          allocatedSeconds: 600,
          actualSeconds: null,
          status: "not-run",
        },
      ],
    };
    expect(reports.getReports()).toEqual([expected]);
    expect(stored()).toEqual([expected]);
    expect(listener).toHaveBeenCalled();
  });

  it("cleans names, titles and negative lengths", () => {
    const reports = createServiceReports(clock);
    const long = `  ${"x".repeat(150)}  `;
    reports.record(
      liveSession(
        [
          sessionItem("a", { title: long, actualDuration: -3, adjustedDuration: -10 }),
          sessionItem("b", { title: "   " }),
        ],
        { status: "completed", programmeName: "    ", actualEnd: T0 },
      ),
    );
    const [report] = reports.getReports();
    expect(report!.programmeName).toBe("Untitled programme");
    expect(
      report!.items.map((item) => [item.title, item.actualSeconds, item.allocatedSeconds]),
    ).toEqual([
      ["x".repeat(120), 0, 0],
      ["Untitled item", null, 600],
    ]);
  });

  it.each([
    ["a live session", completed("ls-1", { status: "live" })],
    ["a completed session without an end", completed("ls-1", { actualEnd: null })],
  ])("does not record %s", (_case, session) => {
    const reports = createServiceReports(clock);
    reports.record(session);
    expect(reports.getReports()).toEqual([]);
    expect(localStorage.getItem(REPORTS_STORAGE_KEY)).toBeNull();
  });

  it("records a session once, also when two windows record it", () => {
    const first = createServiceReports(clock);
    const second = createServiceReports(clock);
    second.ensureLoaded();
    first.record(completed());
    first.record(completed());
    announceWrite();
    second.record(completed());
    expect(stored()).toHaveLength(1);
    expect(second.getReports()).toHaveLength(1);
  });

  it("keeps the newest 250 reports", () => {
    const reports = createServiceReports(clock);
    for (let n = 1; n <= REPORT_LIST_LIMIT + 1; n += 1) reports.record(completed(`ls-${n}`));
    const ids = stored().map((report) => report.id);
    expect(ids).toHaveLength(REPORT_LIST_LIMIT);
    expect(ids[0]).toBe("ls-2");
    expect(ids.at(-1)).toBe(`ls-${REPORT_LIST_LIMIT + 1}`);
  });

  it("keeps the first 500 items of a longer session, so the report can be read back", () => {
    const items = Array.from({ length: 501 }, (_, n) =>
      sessionItem(`lsi-${n}`, { status: "completed" }),
    );
    createServiceReports(clock).record(liveSession(items, { status: "completed", actualEnd: T0 }));
    const reread = createServiceReports(clock);
    reread.ensureLoaded();
    expect(reread.getReports()[0]!.items).toHaveLength(500);
    expect(reread.getReports()[0]!.items.at(-1)!.id).toBe("lsi-499");
  });

  it("keeps the report in memory when storage refuses it", () => {
    refuseStorageWrites();
    const reports = createServiceReports(clock);
    reports.record(completed());
    expect(reports.getReports()).toHaveLength(1);
  });
});

describe("reading the stored list", () => {
  const item = validReport().items[0]!;

  it.each([
    ["a valid report", {}, true],
    ["a scheduled start", { scheduledStart: T0 }, true],
    ["no createdAt", { createdAt: undefined }, true],
    ["no actualEnd", { actualEnd: undefined }, false],
    ["a text actualStart", { actualStart: "10:00" }, false],
    ["an infinite end", { actualEnd: Infinity }, false],
    ["a text scheduled start", { scheduledStart: "10:00" }, false],
    ["a numeric id", { id: 7 }, false],
    ["no programme name", { programmeName: undefined }, false],
    ["items not a list", { items: {} }, false],
    ["501 items", { items: Array.from({ length: 501 }, () => item) }, false],
    ["an item with an unknown status", { items: [{ ...item, status: "paused" }] }, false],
    ["an item with a text length", { items: [{ ...item, plannedSeconds: "60" }] }, false],
    ["an item without a title", { items: [{ ...item, title: undefined }] }, false],
    ["an item with an actual length", { items: [{ ...item, actualSeconds: 42 }] }, true],
  ])("%s is kept: %s", (_case, overrides, kept) => {
    localStorage.setItem(REPORTS_STORAGE_KEY, JSON.stringify([validReport(overrides), "junk"]));
    const reports = createServiceReports(clock);
    reports.ensureLoaded();
    expect(reports.getReports()).toHaveLength(kept ? 1 : 0);
  });

  it.each([["{broken"], ['{"id":"x"}']])("reads %s as an empty list", (text) => {
    localStorage.setItem(REPORTS_STORAGE_KEY, text);
    const reports = createServiceReports(clock);
    reports.ensureLoaded();
    expect(reports.getReports()).toEqual([]);
  });

  it("takes another window's list, ignores one that does not parse, and empties on removal", () => {
    const reports = createServiceReports(clock);
    reports.ensureLoaded();
    const send = (newValue: string | null) =>
      window.dispatchEvent(new StorageEvent("storage", { key: REPORTS_STORAGE_KEY, newValue }));
    send(JSON.stringify([validReport()]));
    expect(reports.getReports()).toHaveLength(1);
    send("{broken");
    expect(reports.getReports()).toHaveLength(1);
    send(null);
    expect(reports.getReports()).toEqual([]);
  });
});
