import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Programme } from "../../stores/programmeModel";
import { liveSession, sessionItem } from "../../test/liveSession";

// Starts at 13:00 and runs 30 minutes, as a programme and as its live session.
const programme: Programme = {
  id: "prg-test",
  name: "Sunday Service",
  date: "",
  startTime: "13:00",
  autoStart: false,
  autoStop: false,
  status: "ready",
  createdAt: 0,
  updatedAt: 0,
  items: [
    {
      id: "itm-1",
      programmeId: "prg-test",
      order: 0,
      title: "Welcome",
      durationSeconds: 1800,
      notes: "",
      pacePolicy: "flexible",
    },
  ],
};
const scheduledStart = new Date(2026, 2, 8, 13, 0).getTime();
const session = liveSession([sessionItem("Welcome", { plannedDuration: 1800 })], {
  scheduledStart,
});

// A fresh page load: no settings page has started the settings store in this window.
async function freshPage(timeFormat: "12h" | "24h") {
  localStorage.setItem(
    "koravent.settings.v1",
    JSON.stringify({ revision: 2, updatedAt: 5, settings: { timeFormat } }),
  );
  vi.resetModules();
  const [{ PreLiveFigures }, { ProgrammeStatusBox }, { paceInputs }] = await Promise.all([
    import("./PreLiveFigures"),
    import("../pace/ProgrammeStatusBox"),
    import("../pace/paceInputs"),
  ]);
  return { PreLiveFigures, ProgrammeStatusBox, paceInputs };
}
type Page = Awaited<ReturnType<typeof freshPage>>;

// Each reader of the settings, with the label of its start time.
const readers: [string, string, (page: Page) => void][] = [
  ["the pre-live figures", "Start", (page) => render(<page.PreLiveFigures programme={programme} />)],
  [
    "the programme status box",
    "Scheduled",
    (page) =>
      render(
        <page.ProgrammeStatusBox
          session={session}
          inputs={page.paceInputs(session, 0, scheduledStart - 60_000)}
        />,
      ),
  ],
];

const figure = (label: string) => screen.getByText(label).nextElementSibling?.textContent;

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe.each([
  ["12h", "1:00 PM", "1:30 PM"],
  ["24h", "13:00", "13:30"],
] as const)("clock times after a fresh load with %s stored", (timeFormat, start, finish) => {
  it.each(readers)("in %s", async (_reader, startLabel, show) => {
    show(await freshPage(timeFormat));
    expect(figure(startLabel)).toBe(start);
    expect(figure("Planned finish")).toBe(finish);
  });
});
