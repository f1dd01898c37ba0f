import { describe, expect, it } from "vitest";
import { monthGrid, quarterHours } from "./calendarMonth";

describe("calendar layout", () => {
  it("starts weeks on Monday", () => {
    // 1 March 2026 is a Sunday: six empty cells before it.
    const cells = monthGrid(2026, 2);
    expect(cells.slice(0, 7)).toEqual([null, null, null, null, null, null, "2026-03-01"]);
    expect(cells.at(-1)).toBe("2026-03-31");
  });

  it("lists the quarter hours of a day", () => {
    expect([quarterHours.length, quarterHours[0], quarterHours[1], quarterHours.at(-1)]).toEqual([
      96,
      "00:00",
      "00:15",
      "23:45",
    ]);
  });
});
