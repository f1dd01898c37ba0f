import { describe, expect, it } from "vitest";
import { toMonitorInfo } from "../../lib/monitors";
import { builtInOutput } from "../../stores/outputsModel";
import { canOpenDisplay, monitorLine, repairNoticeText } from "./outputTexts";

const monitors = [
  toMonitorInfo(
    {
      name: "A",
      scaleFactor: 1,
      position: { x: 0, y: 0 },
      size: { width: 1920, height: 1080 },
      primary: true,
    },
    0,
  ),
  toMonitorInfo(
    {
      name: "B",
      scaleFactor: 1,
      position: { x: 1920, y: 0 },
      size: { width: 1280, height: 720 },
      primary: false,
    },
    1,
  ),
];
const output = (monitorId: string | null) => ({
  ...builtInOutput(),
  monitorId,
});

describe("the Output Manager's texts", () => {
  it.each([
    [
      1,
      "Koravent recovered 1 duplicate display assignment. The extra card was kept, turned off and unassigned so no settings were lost.",
    ],
    [
      2,
      "Koravent recovered 2 duplicate display assignments. The extra cards were kept, turned off and unassigned so no settings were lost.",
    ],
  ])("repair notice for %i", (repairs, text) => expect(repairNoticeText(repairs)).toBe(text));

  it.each([
    ["a listed monitor", "monitor-1920-0", "External Display 1 · 1280 × 720", true],
    ["a monitor not listed", "monitor-3840-0", "Assigned display disconnected", false],
    ["no monitor", null, "No display assigned", true],
  ])("%s: line and whether the display can open", (_case, monitorId, text, openable) => {
    expect(monitorLine(output(monitorId), monitors).text).toBe(text);
    expect(canOpenDisplay(output(monitorId), monitors)).toBe(openable);
  });
});
