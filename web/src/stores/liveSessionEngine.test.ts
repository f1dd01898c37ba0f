import { beforeEach, describe, expect, it, vi } from "vitest";
import type { RecoveryChange } from "../lib/eventPace";
import { canEditProgramme, canRunProgramme } from "../lib/workspaceRights";
import { setGuest, storeAccount } from "../test/account";
import { liveSession, sessionItem } from "../test/liveSession";
import { createLiveSessionEngine, LIVE_SESSION_STORAGE_KEY } from "./liveSessionEngine";
import { PRE_EVENT_MESSAGE, type LiveSession } from "./liveSessionModel";
import { createProgrammeStore } from "./programmeEngine";
import type { PacePolicy, Programme } from "./programmeModel";
import { createServiceReports } from "./serviceReports";
import { createTimerEngine } from "./timerEngine";
import { openOutputWindow } from "./outputWindows";
import { remainingSeconds, timerState } from "./timerReadout";

const at = (clock: string) => new Date(`2026-03-08T${clock}`).getTime();

function steppingRandom() {
  let value = 0;
  return () => (value = (value + 0.3819660113) % 1);
}

const quietChannel = () => ({
  start() {},
  publish() {},
  onState() {},
  onRequest() {},
  addWindowPeer() {},
});

type ItemPlan = [title: string, seconds: number, policy?: PacePolicy, macro?: string];

// One window's engine over a real timer, programme store and report list, on a clock that
// moves only when the test says so.
function setup(startAt = at("09:50:00")) {
  let now = startAt;
  const clock = () => now;
  const random = steppingRandom();
  const timer = createTimerEngine({
    channel: quietChannel(),
    now: clock,
    random,
    log: () => {},
    schedule: () => {},
    isDesktopHost: () => false,
    openOutputWindow,
  });
  const programmes = createProgrammeStore({ now: clock, random, canEdit: canEditProgramme });
  const reports = createServiceReports({ now: clock });
  const log = vi.fn();
  const macro = vi.fn();
  const engine = createLiveSessionEngine({
    now: clock,
    random,
    timer: { actions: timer.actions, getSnapshot: timer.getSnapshot },
    log,
    triggerMacro: macro,
    macroIds: () => ({ launch: "launch-macro", end: "end-macro" }),
    record: reports.record,
    programmes: { ensureLoaded: programmes.ensureLoaded, setStatus: programmes.actions.setStatus },
    mayRun: canRunProgramme,
  });

  function programme(
    items: ItemPlan[],
    extra: { startTime?: string; sync?: string } = {},
  ): Programme {
    const made = programmes.actions.create({
      name: "Sunday Service",
      date: "2026-03-08",
      startTime: extra.startTime ?? "10:00",
      syncOrganisationId: extra.sync,
      items: items.map(([title, durationSeconds, pacePolicy]) => ({
        title,
        durationSeconds,
        pacePolicy,
      })),
    });
    made.items.forEach((item, n) => {
      const macroId = items[n]![3];
      if (macroId !== undefined)
        programmes.actions.updateItem(made.id, item.id, { proPresenterMacroId: macroId });
    });
    return programmes.getProgramme(made.id)!;
  }

  const session = () => engine.getSession() as LiveSession;
  const item = (title: string) => session().items.find((candidate) => candidate.title === title)!;
  const statuses = () =>
    session().items.map((candidate) => `${candidate.title}:${candidate.status}`);
  const id = (title: string) => item(title).id;
  const entries = () => log.mock.calls.map(([, action, detail]) => `${action}|${detail}`);
  const readTimer = () => {
    const snapshot = timer.getSnapshot();
    return {
      snapshot,
      remaining: remainingSeconds(snapshot, now),
      state: timerState(snapshot, now),
    };
  };

  return {
    engine,
    live: engine.actions,
    timer: timer.actions,
    readTimer,
    programmes,
    reports,
    macro,
    log,
    entries,
    programme,
    session,
    item,
    id,
    statuses,
    advance: (seconds: number) => (now += seconds * 1000),
    setNow: (ms: number) => (now = ms),
  };
}

const fiveItems: ItemPlan[] = [
  ["Welcome", 300, "protected", "welcome-macro"],
  ["Worship", 1200, "flexible"],
  ["Notices", 180, "optional"],
  ["Sermon", 1800, "protected"],
  ["Blessing", 120, "flexible"],
];

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe("launch and start", () => {
  it("give nothing for a programme without items, and change nothing", () => {
    const t = setup();
    const empty = t.programme([]);
    const revision = t.readTimer().snapshot.revision;
    expect(t.live.launch(empty)).toBeNull();
    expect(t.live.start(empty)).toBeNull();
    expect(localStorage.getItem(LIVE_SESSION_STORAGE_KEY)).toBeNull();
    expect(t.readTimer().snapshot.revision).toBe(revision);
    expect(t.log).not.toHaveBeenCalled();
    expect(t.macro).not.toHaveBeenCalled();
  });

  it.each([
    ["a viewer of its workspace", () => storeAccount("org-a", "viewer"), false],
    ["nobody signed in", () => {}, false],
    ["an owner of another workspace", () => storeAccount("org-b", "owner"), false],
    ["an owner in guest mode", () => (storeAccount("org-a", "owner"), setGuest(true)), false],
    ["a member without a role", () => storeAccount("org-a"), false],
    ["an operator of its workspace", () => storeAccount("org-a", "operator"), true],
  ])("run a shared programme for %s: %s", (_who, arrange, allowed) => {
    const t = setup();
    const shared = t.programme(fiveItems, { sync: "org-a" });
    arrange();
    expect(t.live.launch(shared) !== null).toBe(allowed);
    expect(t.live.start(shared) !== null).toBe(allowed);
    if (!allowed) expect(localStorage.getItem(LIVE_SESSION_STORAGE_KEY)).toBeNull();
  });

  it("launch copies the programme into a ready session and resets the timer", () => {
    const t = setup();
    const programme = t.programme(fiveItems);
    t.timer.start(600);
    t.timer.setMessage("Welcome everyone");
    const launched = t.live.launch(programme)!;
    expect(launched).toMatchObject({
      id: expect.stringMatching(/^ls-[0-9a-z]+-[0-9a-z]{6}$/),
      programmeId: programme.id,
      programmeName: "Sunday Service",
      scheduledStart: at("10:00:00"),
      actualStart: at("09:50:00"),
      actualEnd: null,
      currentItemId: null,
      status: "live",
      updatedAt: at("09:50:00"),
    });
    expect(launched.items[0]).toEqual({
      id: expect.stringMatching(/^lsi-/),
      programmeItemId: programme.items[0]!.id,
      title: "Welcome",
      plannedDuration: 300,
      adjustedDuration: 300,
      pacePolicy: "protected",
      proPresenterMacroId: "welcome-macro",
      actualStart: null,
      actualEnd: null,
      actualDuration: null,
      status: "upcoming",
    });
    expect(launched.items[1]).not.toHaveProperty("proPresenterMacroId");
    expect(t.statuses().every((status) => status.endsWith(":upcoming"))).toBe(true);
    expect(t.readTimer()).toMatchObject({ state: "idle", snapshot: { live: false, message: "" } });
    expect(t.macro.mock.calls).toEqual([["launch-macro"]]);
    expect(t.entries()).toEqual([
      "Programme launched|Sunday Service opened in the operator console and is ready to start.",
    ]);
    expect(JSON.parse(localStorage.getItem(LIVE_SESSION_STORAGE_KEY)!)).toEqual(launched);
  });

  it("start runs the first item at once, without touching the stage message", () => {
    const t = setup();
    t.timer.setMessage("Doors open");
    t.live.start(t.programme(fiveItems));
    expect(t.session().currentItemId).toBe(t.id("Welcome"));
    expect(t.item("Welcome")).toMatchObject({ status: "current", actualStart: at("09:50:00") });
    expect(t.readTimer()).toMatchObject({
      state: "running",
      remaining: 300,
      snapshot: { message: "Doors open" },
    });
    expect(t.macro.mock.calls).toEqual([["launch-macro"], ["welcome-macro"]]);
    expect(t.entries()).toEqual([
      "Programme started|Sunday Service started with 5 items. Current item: Welcome.",
    ]);
  });
});

describe("moving through the items", () => {
  function launched() {
    const t = setup();
    t.live.launch(t.programme(fiveItems));
    t.log.mockClear();
    return t;
  }

  it("startFirstItem begins the programme: actual start, message cleared, first item current", () => {
    const t = launched();
    t.timer.start(600);
    t.timer.setMessage(PRE_EVENT_MESSAGE);
    t.setNow(at("10:01:00"));
    expect(t.live.startFirstItem()).toBe(true);
    expect(t.session().actualStart).toBe(at("10:01:00"));
    expect(t.item("Welcome")).toMatchObject({ status: "current", actualStart: at("10:01:00") });
    expect(t.readTimer()).toMatchObject({ remaining: 300, snapshot: { message: "" } });
    expect(t.entries()).toEqual([
      "Programme started|Sunday Service started. Current item: Welcome.",
    ]);
    expect(t.live.startFirstItem()).toBe(false);
  });

  it.each([
    ["nextItem", (t: ReturnType<typeof launched>) => t.live.nextItem(), "Welcome"],
    ["goToItem", (t: ReturnType<typeof launched>) => t.live.goToItem(t.id("Notices")), "Notices"],
  ])("%s before any item also begins the programme", (_op, operate, first) => {
    const t = launched();
    t.timer.start(600);
    t.timer.setMessage(PRE_EVENT_MESSAGE);
    t.setNow(at("10:02:00"));
    operate(t);
    expect(t.session().actualStart).toBe(at("10:02:00"));
    expect(t.session().currentItemId).toBe(t.id(first));
    expect(t.readTimer().snapshot.message).toBe("");
  });

  it("nextItem closes the current item and starts the next", () => {
    const t = launched();
    t.live.startFirstItem();
    t.advance(290);
    t.live.nextItem();
    expect(t.item("Welcome")).toMatchObject({
      status: "completed",
      actualEnd: at("09:54:50"),
      actualDuration: 290,
    });
    expect(t.item("Worship")).toMatchObject({ status: "current", actualStart: at("09:54:50") });
    expect(t.readTimer().remaining).toBe(1200);
    expect(t.entries().at(-1)).toBe("Moved to next item|Current item: Worship.");
  });

  it("nextItem on the last item completes it and keeps the session live", () => {
    const t = launched();
    t.live.goToItem(t.id("Blessing"));
    t.advance(100);
    t.live.nextItem();
    expect(t.session()).toMatchObject({ status: "live", currentItemId: t.id("Blessing") });
    expect(t.item("Blessing")).toMatchObject({ status: "completed", actualDuration: 100 });
  });

  it("goToItem passes over only upcoming items, and going back runs an item again", () => {
    const t = launched();
    t.live.startFirstItem();
    t.live.goToItem(t.id("Notices"));
    expect(t.statuses()).toEqual([
      "Welcome:completed",
      "Worship:skipped",
      "Notices:current",
      "Sermon:upcoming",
      "Blessing:upcoming",
    ]);
    t.advance(60);
    t.live.goToItem(t.id("Welcome"));
    expect(t.item("Welcome")).toMatchObject({
      status: "current",
      actualEnd: null,
      actualDuration: null,
    });
    expect(t.statuses().slice(1, 3)).toEqual(["Worship:skipped", "Notices:completed"]);
    t.live.goToItem(t.id("Blessing"));
    expect(t.statuses()).toEqual([
      "Welcome:completed",
      "Worship:skipped",
      "Notices:completed",
      "Sermon:skipped",
      "Blessing:current",
    ]);
    expect(t.entries().at(-1)).toBe("Programme item selected|Current item: Blessing.");
  });

  it("goToItem ignores an unknown id and the current item", () => {
    const t = launched();
    t.live.startFirstItem();
    const before = t.session();
    t.advance(5);
    t.live.goToItem("lsi-unknown");
    t.live.goToItem(t.id("Welcome"));
    expect(t.session()).toBe(before);
  });

  it("previousItem selects the item before the current one, and nothing at the first", () => {
    const t = launched();
    t.live.startFirstItem();
    t.live.previousItem();
    expect(t.session().currentItemId).toBe(t.id("Welcome"));
    t.live.goToItem(t.id("Notices"));
    t.live.previousItem();
    expect(t.session().currentItemId).toBe(t.id("Worship"));
    expect(t.item("Worship").status).toBe("current");
    expect(t.entries().at(-1)).toBe("Programme item selected|Current item: Worship.");
  });

  it("fires an item's macro each time the item starts", () => {
    const t = launched();
    t.macro.mockClear();
    t.live.startFirstItem();
    t.live.nextItem();
    t.live.previousItem();
    expect(t.macro.mock.calls).toEqual([["welcome-macro"], ["welcome-macro"]]);
  });

  it("resetItem gives the item its planned length again", () => {
    const t = launched();
    t.live.startFirstItem();
    t.live.adjust(120);
    t.advance(200);
    t.live.resetItem();
    expect(t.item("Welcome")).toMatchObject({ adjustedDuration: 300, actualStart: at("09:53:20") });
    expect(t.readTimer().remaining).toBe(300);
  });
});

describe("adjust", () => {
  it("never takes an allocation below 0, while the timer gets the whole change", () => {
    const t = setup();
    t.live.launch(t.programme([["Talk", 600]]));
    t.live.startFirstItem();
    t.live.adjust(-1200);
    expect(t.item("Talk").adjustedDuration).toBe(0);
    expect(t.readTimer().remaining).toBe(-600);
  });

  it("still reaches the timer without a running item", () => {
    const t = setup();
    t.timer.start(600);
    t.live.adjust(60);
    expect(t.readTimer().remaining).toBe(660);
    expect(t.engine.getSession()).toBeNull();
  });
});

describe("applyRecovery", () => {
  function running() {
    const t = setup();
    t.live.launch(t.programme(fiveItems));
    t.live.startFirstItem();
    t.log.mockClear();
    return t;
  }
  const change = (
    itemId: string,
    fromSeconds: number,
    toSeconds: number,
    action: RecoveryChange["action"] = "shorten",
  ): RecoveryChange => ({ itemId, title: "", fromSeconds, toSeconds, action });

  it.each([
    ["a protected item", (id: (title: string) => string) => change(id("Sermon"), 1800, 1500)],
    [
      "an allocation above the present one",
      (id: (title: string) => string) => change(id("Blessing"), 120, 121),
    ],
    ["a negative allocation", (id: (title: string) => string) => change(id("Blessing"), 120, -1)],
    ["an unknown item", () => change("lsi-unknown", 120, 60)],
    ["the current item", (id: (title: string) => string) => change(id("Welcome"), 300, 240)],
  ])("refuses the whole plan when one change names %s", (_case, bad) => {
    const t = running();
    const before = t.session();
    expect(t.live.applyRecovery([change(t.id("Worship"), 1200, 900), bad(t.id)])).toBe(false);
    expect(t.session()).toBe(before);
    expect(t.log).not.toHaveBeenCalled();
  });

  it("refuses an empty plan", () => {
    expect(running().live.applyRecovery([])).toBe(false);
  });

  it("applies a valid plan: shortened allocations and skipped items", () => {
    const t = running();
    expect(
      t.live.applyRecovery([
        change(t.id("Worship"), 1200, 900),
        change(t.id("Notices"), 180, 0, "skip"),
      ]),
    ).toBe(true);
    expect(t.item("Worship")).toMatchObject({ adjustedDuration: 900, status: "upcoming" });
    expect(t.item("Notices")).toMatchObject({ adjustedDuration: 0, status: "skipped" });
    expect(t.readTimer().remaining).toBe(300);
    expect(t.entries()).toEqual([
      "Event Pace plan approved|2 upcoming items were adjusted to recover 8 minutes.",
    ]);
  });

  it.each([
    [90, "1 upcoming item was adjusted to recover 2 minutes."],
    [29, "1 upcoming item was adjusted to recover 0 minutes."],
  ])("logs %d recovered seconds as whole minutes", (seconds, detail) => {
    const t = running();
    t.live.applyRecovery([change(t.id("Worship"), 1200, 1200 - seconds)]);
    expect(t.entries()).toEqual([`Event Pace plan approved|${detail}`]);
  });
});

describe("reorderUpcoming", () => {
  function midway() {
    const t = setup();
    t.live.launch(t.programme(fiveItems));
    t.live.startFirstItem();
    t.live.goToItem(t.id("Notices"));
    t.log.mockClear();
    return t;
  }

  it.each([
    ["a missing id", (id: (t: string) => string) => [id("Sermon")]],
    ["an extra id", (id: (t: string) => string) => [id("Sermon"), id("Blessing"), id("Welcome")]],
    ["a repeated id", (id: (t: string) => string) => [id("Sermon"), id("Sermon")]],
  ])("refuses a list with %s", (_case, ids) => {
    const t = midway();
    const before = t.session();
    expect(t.live.reorderUpcoming(ids(t.id))).toBe(false);
    expect(t.session()).toBe(before);
  });

  it("moves only the upcoming items", () => {
    const t = midway();
    t.live.goToItem(t.id("Welcome"));
    // Welcome current, Worship skipped, Notices completed; Sermon and Blessing upcoming.
    expect(t.live.reorderUpcoming([t.id("Blessing"), t.id("Sermon")])).toBe(true);
    expect(t.statuses()).toEqual([
      "Welcome:current",
      "Worship:skipped",
      "Notices:completed",
      "Blessing:upcoming",
      "Sermon:upcoming",
    ]);
    expect(t.entries().at(-1)).toBe("Upcoming programme reordered|2 upcoming items reordered.");
  });
});

describe("updateSchedule", () => {
  it("re-aims a paused pre-event countdown and leaves it paused", () => {
    const t = setup(at("09:40:00"));
    const programme = t.programme(fiveItems);
    t.live.launch(programme);
    t.timer.start(1200);
    t.timer.setMessage(PRE_EVENT_MESSAGE);
    t.timer.pause();
    t.advance(30);
    const moved = { ...programme, name: "Evening Service", startTime: "10:30" };
    expect(t.live.updateSchedule(moved)).toBe(true);
    expect(t.session()).toMatchObject({
      programmeName: "Evening Service",
      scheduledStart: at("10:30:00"),
    });
    expect(t.readTimer()).toMatchObject({
      state: "paused",
      remaining: 2970,
      snapshot: { message: PRE_EVENT_MESSAGE },
    });
  });

  it("ends the countdown when the new start has passed", () => {
    const t = setup(at("09:40:00"));
    const programme = t.programme(fiveItems);
    t.live.launch(programme);
    t.timer.start(1200);
    t.timer.setMessage(PRE_EVENT_MESSAGE);
    expect(t.live.updateSchedule({ ...programme, startTime: "09:30" })).toBe(true);
    expect(t.readTimer().state).toBe("idle");
  });

  it("refuses once an item has started, and for another programme", () => {
    const t = setup();
    const programme = t.programme(fiveItems);
    t.live.launch(programme);
    expect(t.live.updateSchedule({ ...programme, id: "prg-other" })).toBe(false);
    t.live.startFirstItem();
    expect(t.live.updateSchedule({ ...programme, name: "Renamed" })).toBe(false);
    expect(t.session().programmeName).toBe("Sunday Service");
  });
});

describe("ending", () => {
  it("marks what was not run, records the report, completes the programme, fires the end macro", () => {
    const t = setup();
    const programme = t.programme(fiveItems);
    t.live.launch(programme);
    t.live.startFirstItem();
    t.live.nextItem();
    t.live.goToItem(t.id("Sermon"));
    t.advance(600);
    t.macro.mockClear();
    t.live.endProgramme();
    expect(t.statuses()).toEqual([
      "Welcome:completed",
      "Worship:completed",
      "Notices:skipped",
      "Sermon:completed",
      "Blessing:not-run",
    ]);
    expect(t.session()).toMatchObject({
      status: "completed",
      currentItemId: null,
      actualEnd: at("10:00:00"),
    });
    expect(t.readTimer()).toMatchObject({ state: "idle", snapshot: { message: "" } });
    expect(t.reports.getReports().map((report) => report.id)).toEqual([t.session().id]);
    expect(t.programmes.getProgramme(programme.id)!.status).toBe("completed");
    expect(t.macro.mock.calls).toEqual([["end-macro"]]);
    expect(t.entries().at(-1)).toBe("Programme ended|Sunday Service was completed.");
  });

  it("from the ready state reports every item not run", () => {
    const t = setup();
    t.live.launch(t.programme(fiveItems));
    t.live.endProgramme();
    expect(t.reports.getReports()[0]!.items.map((item) => item.status)).toEqual(
      Array(5).fill("not-run"),
    );
  });

  it("after Next finished the last item keeps that item's own end", () => {
    const t = setup();
    t.live.launch(t.programme([["Only", 300]]));
    t.live.startFirstItem();
    t.advance(300);
    t.live.nextItem();
    t.advance(900);
    t.live.endProgramme();
    expect(t.item("Only")).toMatchObject({ actualEnd: at("09:55:00"), actualDuration: 300 });
    expect(t.reports.getReports()[0]!.items[0]!.actualSeconds).toBe(300);
  });

  it("writes nothing when no session is live", () => {
    const t = setup();
    t.live.launch(t.programme(fiveItems));
    t.live.endProgramme();
    t.log.mockClear();
    t.macro.mockClear();
    t.live.endProgramme();
    t.live.endRecoveredProgramme();
    expect(t.log).not.toHaveBeenCalled();
    expect(t.macro).not.toHaveBeenCalled();
  });

  it("endRecoveredProgramme ends at the last write, without its own entry", () => {
    const t = setup(at("10:00:00"));
    t.live.launch(t.programme(fiveItems));
    t.live.startFirstItem();
    t.setNow(at("10:05:00"));
    t.live.adjust(60);
    t.setNow(at("14:00:00"));
    t.log.mockClear();
    t.live.endRecoveredProgramme();
    expect(t.session()).toMatchObject({ status: "completed", actualEnd: at("10:05:00") });
    expect(t.item("Welcome")).toMatchObject({ actualEnd: at("10:05:00"), actualDuration: 300 });
    expect(t.reports.getReports()).toHaveLength(1);
    expect(t.log).not.toHaveBeenCalled();
  });

  it.each([
    ["a programme name", { programmeName: 42 }, {}],
    ["an item title", {}, { title: { text: "Welcome" } }],
  ])(
    "a window that loads a completed session with %s that is not text drops it",
    (_, fields, item) => {
      const left = liveSession([sessionItem("lsi-1", { status: "completed" })], {
        status: "completed",
        actualEnd: at("10:00:00"),
      });
      const items = left.items.map((one) => ({ ...one, ...item }));
      localStorage.setItem(LIVE_SESSION_STORAGE_KEY, JSON.stringify({ ...left, ...fields, items }));
      const t = setup();
      expect(() => t.engine.ensureLoaded()).not.toThrow();
      expect(t.engine.getSession()).toBeNull();
      t.reports.ensureLoaded();
      expect(t.reports.getReports()).toEqual([]);
    },
  );

  it("a window that loads a completed session hands it to the recorder", () => {
    const first = setup();
    first.live.launch(first.programme(fiveItems));
    first.live.endProgramme();
    localStorage.removeItem("koravent.reports.v1");
    const second = setup();
    second.engine.ensureLoaded();
    expect(second.reports.getReports().map((report) => report.id)).toEqual([first.session().id]);
  });
});

describe("resumeSession", () => {
  function running() {
    const t = setup();
    t.live.launch(
      t.programme([
        ["Talk", 600, "flexible"],
        ["Song", 300],
      ]),
    );
    t.live.startFirstItem();
    return t;
  }

  it("leaves the item's countdown alone, also after its allocation changed", () => {
    const t = running();
    t.live.adjust(120);
    t.live.applyRecovery([
      { itemId: t.id("Song"), title: "Song", fromSeconds: 300, toSeconds: 240, action: "shorten" },
    ]);
    t.advance(100);
    const before = t.readTimer().snapshot;
    t.live.resumeSession();
    expect(t.readTimer().snapshot).toBe(before);
  });

  it("restarts a countdown that is no longer live with the allocation, once", () => {
    const t = running();
    t.live.adjust(60);
    t.timer.end();
    t.advance(30);
    t.live.resumeSession();
    expect(t.readTimer()).toMatchObject({ state: "running", remaining: 660 });
    const restarted = t.readTimer().snapshot;
    t.advance(30);
    t.live.resumeSession();
    expect(t.readTimer().snapshot).toBe(restarted);
  });

  it("uses the planned length when the allocation is 0", () => {
    const t = running();
    t.live.adjust(-600);
    t.timer.end();
    t.live.resumeSession();
    expect(t.readTimer().remaining).toBe(600);
  });
});
