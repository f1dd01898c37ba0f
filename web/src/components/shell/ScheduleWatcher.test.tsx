import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The notice's link needs no router to be read.
vi.mock("@tanstack/react-router", () => ({
  Link: ({ children, params }: { children: ReactNode; params: { programmeId: string } }) => (
    <a href={`/programmes/${params.programmeId}`}>{children}</a>
  ),
}));

const at = (clock: string) => new Date(`2026-03-08T${clock}`).getTime();

// A newly opened window: the watcher and every store fresh, over the same local storage.
async function openWindow() {
  vi.resetModules();
  const [watcher, live, programmes, timer, activity, reports] = await Promise.all([
    import("./ScheduleWatcher"),
    import("../../stores/liveSessionStore"),
    import("../../stores/programmeStore"),
    import("../../stores/timerStore"),
    import("../../stores/activityLog"),
    import("../../stores/serviceReports"),
  ]);
  return {
    ...watcher,
    ...live,
    ...programmes,
    ...timer,
    ...activity,
    ...reports,
  };
}

type Window = Awaited<ReturnType<typeof openWindow>>;

// Welcome and Sermon from 10:00: the planned finish is 10:10.
function readyProgramme(w: Window, autoStop = false) {
  const created = w.programmeStore.create({
    name: "Sunday Service",
    date: "2026-03-08",
    startTime: "10:00",
    items: [
      { title: "Welcome", durationSeconds: 240 },
      { title: "Sermon", durationSeconds: 360 },
    ],
  });
  w.programmeStore.update(created.id, {
    status: "ready",
    autoStart: true,
    autoStop,
  });
  return created.id;
}

const advanceTo = (clock: string) => act(() => void vi.advanceTimersByTime(at(clock) - Date.now()));
const notice = () => screen.queryByRole("status")?.textContent ?? null;
const entry = (w: Window, action: string) =>
  w.getActivityLog().find((logged) => logged.action === action);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  vi.useFakeTimers({ now: at("09:59:58") });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the schedule watcher on the clock", () => {
  it("starts a ready programme at the first check at its time and says so", async () => {
    const w = await openWindow();
    readyProgramme(w);
    render(<w.ScheduleWatcher />);

    advanceTo("09:59:59");
    expect(w.getActiveLiveSession()).toBeNull();
    advanceTo("10:00:00");
    expect(w.getActiveLiveSession()?.programmeName).toBe("Sunday Service");
    expect(notice()).toBe("Programme startedSunday Service started automatically.Open programme");

    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(notice()).toBeNull();
  });

  it("checks the stored programmes as soon as it mounts in a newly opened window", async () => {
    readyProgramme(await openWindow());
    vi.setSystemTime(at("10:02:00"));
    const w = await openWindow();
    render(<w.ScheduleWatcher />);
    expect(w.getActiveLiveSession()?.programmeName).toBe("Sunday Service");
    expect(notice()).toContain("Programme started");
  });

  it("is blocked by a live timer and does not try again, even on another page", async () => {
    const w = await openWindow();
    readyProgramme(w);
    w.ensureTimerStarted();
    w.timerStore.start(600);
    const page = render(<w.ScheduleWatcher />);

    advanceTo("10:00:00");
    expect(w.getActiveLiveSession()).toBeNull();
    expect(notice()).toBe(
      "Auto Start blockedSunday Service could not start because another timer is live.Open programme",
    );
    expect(entry(w, "Automatic start blocked")).toMatchObject({
      category: "programme",
      detail: "Sunday Service was not started because another timer was live.",
    });

    // The timer ends within the five minutes and the operator moves to another page.
    act(() => w.timerStore.end());
    page.unmount();
    render(<w.ScheduleWatcher />);
    advanceTo("10:02:00");
    expect(w.getActiveLiveSession()).toBeNull();
    expect(notice()).toContain("Auto Start blocked");
  });

  it("stops the session at the planned finish, however the session ran", async () => {
    const w = await openWindow();
    const id = readyProgramme(w, true);
    render(<w.ScheduleWatcher />);
    advanceTo("10:00:00");
    // The operator gives the first item five more minutes: the planned finish stays 10:10.
    act(() => w.liveSessionStore.adjust(300));

    advanceTo("10:09:59");
    expect(w.getActiveLiveSession()).not.toBeNull();
    advanceTo("10:10:00");
    expect(w.getLiveSession()?.status).toBe("completed");
    expect(w.getServiceReports().map((report) => report.programmeName)).toEqual(["Sunday Service"]);
    expect(w.getProgramme(id)?.status).toBe("completed");
    expect(notice()).toBe(
      "Programme stoppedSunday Service reached its planned finish.Open programme",
    );
    expect(entry(w, "Programme stopped automatically")).toMatchObject({
      category: "programme",
      detail: "Sunday Service reached its planned finish.",
    });
  });
});
