import { describe, expect, it } from "vitest";
import { reportItem, serviceReport } from "../../test/serviceReport";
import { eventOutcome, itemDifference, itemStatusText } from "./eventTexts";

const START = Date.UTC(2026, 2, 1, 10, 0);
const ranFor = (seconds: number, items = [reportItem("a", { plannedSeconds: 2700 })]) =>
  serviceReport("r", items, { actualStart: START, actualEnd: START + seconds * 1000 });

describe("an event's outcome", () => {
  it.each([
    ["late", ranFor(2820), "2m late", true],
    ["early, with its minus sign", ranFor(2400), "\u22125m early", false],
    ["on time", ranFor(2700), "On time", false],
    [
      "incomplete, whatever its variance",
      ranFor(5000, [reportItem("a"), reportItem("b", { actualSeconds: null, status: "not-run" })]),
      "50% completed",
      true,
    ],
  ])("%s", (_, report, text, late) => {
    expect(eventOutcome(report)).toEqual({ text, late });
  });
});

describe("an item's row", () => {
  it.each([
    [reportItem("a", { status: "not-run", actualSeconds: null }), "Not Run", "—", false],
    [
      reportItem("a", { status: "skipped", plannedSeconds: 60, actualSeconds: 0 }),
      "Skipped",
      "\u22121m",
      false,
    ],
    [reportItem("a", { plannedSeconds: 60, actualSeconds: 90 }), "Completed", "1m", true],
    [reportItem("a"), "Completed", "On time", false],
  ])("%#", (item, status, difference, over) => {
    expect(itemStatusText(item.status)).toBe(status);
    expect(itemDifference(item)).toEqual({ text: difference, over });
  });
});
