import { describe, expect, it } from "vitest";
import { outputWindowLabel } from "../stores/outputWindows";
import { targetMonitor, toMonitorInfo, windowGeometry, type HostMonitor } from "./monitors";

const host = (x: number, y: number, width = 1920, height = 1080, scaleFactor = 1): HostMonitor => ({
  name: "DELL",
  scaleFactor,
  position: { x, y },
  size: { width, height },
  primary: false,
});

describe("output window labels", () => {
  it.each([
    ["stage-display", "koravent-output-stage-display"],
    ["quiz", "koravent-output-quiz"],
    ["output-m1x2-a0b1c2", "koravent-output-output-m1x2-a0b1c2"],
    ["Hall TV #2", "koravent-output-hall-tv--2"],
    ["Bühne_1", "koravent-output-b-hne-1"],
  ])("%s gives %s", (id, label) => expect(outputWindowLabel(id)).toBe(label));
});

describe("monitor naming", () => {
  it.each([
    ["the monitor at the origin", [host(0, 0)], 0, "monitor-0-0", "Main Display", true],
    [
      "a monitor right of it",
      [host(0, 0), host(1920, 0)],
      1,
      "monitor-1920-0",
      "External Display 1",
      false,
    ],
    [
      "a monitor left of it, listed first",
      [host(-1920, 0), host(0, 0)],
      0,
      "monitor--1920-0",
      "External Display 0",
      false,
    ],
    [
      "a monitor left of it, listed second",
      [host(0, 0), host(-1920, 0)],
      1,
      "monitor--1920-0",
      "External Display 1",
      false,
    ],
    [
      "a monitor above it",
      [host(0, -1080), host(0, 0)],
      0,
      "monitor-0--1080",
      "External Display 0",
      false,
    ],
  ])("%s", (_case, list, place, id, name, primary) => {
    const monitors = list.map(toMonitorInfo);
    expect(monitors[place]).toMatchObject({ id, name, primary });
  });
});

describe("target monitor", () => {
  const main = toMonitorInfo(host(0, 0), 0);
  const left = toMonitorInfo(host(-1920, 0), 1);
  const right = toMonitorInfo(host(1920, 0, 3840, 2160, 2), 2);

  it.each([
    ["assigned monitor", [main, left, right], right.id, right],
    ["no assignment: the first monitor away from the origin", [main, left, right], null, left],
    ["no assignment, one monitor at the origin", [main], undefined, main],
    ["no assignment, none at the origin: the first", [right, left], "", right],
    ["no monitors at all", [], null, null],
  ])("%s", (_case, monitors, assigned, target) => {
    expect(targetMonitor(monitors, assigned)).toEqual({ ok: true, target });
  });

  it("refuses an assigned monitor that is not listed, with the exact text", () => {
    expect(targetMonitor([main, left], "monitor-3840-0")).toEqual({
      ok: false,
      error: "Assigned monitor is not currently available: monitor-3840-0",
    });
  });

  it.each([
    ["scale 1", main, { x: 0, y: 0, width: 1920, height: 1080 }],
    ["scale 2", right, { x: 960, y: 0, width: 1920, height: 1080 }],
    ["left of the origin", left, { x: -1920, y: 0, width: 1920, height: 1080 }],
    ["no monitor", null, { x: 0, y: 0, width: 1280, height: 720 }],
  ])("window geometry in logical units: %s", (_case, monitor, geometry) => {
    expect(windowGeometry(monitor)).toEqual(geometry);
  });
});
