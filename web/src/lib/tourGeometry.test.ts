import { describe, expect, it } from "vitest";
import { cardPlacement, highlightBox } from "./tourGeometry";

describe("tour geometry", () => {
  it("grows the entry's box by 5 px at the sides and 4 px at the top and bottom", () => {
    expect(highlightBox({ left: 12, top: 100, width: 192, height: 36 })).toEqual({
      left: 7,
      top: 96,
      width: 202,
      height: 44,
    });
  });

  it.each([
    // highlight, window width, height, card
    [
      "beside a wide entry",
      { left: 7, top: 96, width: 202, height: 44 },
      1200,
      800,
      { left: 236, top: 96, width: 384 },
    ],
    [
      "right of a box reaching past 218 px",
      { left: 100, top: 50, width: 200, height: 44 },
      1200,
      800,
      { left: 318, top: 50, width: 384 },
    ],
    [
      "not above 20 px",
      { left: 7, top: 2, width: 60, height: 44 },
      1200,
      800,
      { left: 236, top: 20, width: 384 },
    ],
    [
      "not below the window height − 300 px",
      { left: 7, top: 600, width: 60, height: 44 },
      1200,
      800,
      { left: 236, top: 500, width: 384 },
    ],
    [
      "narrowed by a narrow window",
      { left: 7, top: 96, width: 60, height: 44 },
      300,
      800,
      { left: 236, top: 96, width: 268 },
    ],
    ["centred without a highlight", null, 1200, 800, { left: null, top: null, width: 480 }],
    ["centred and narrowed", null, 400, 800, { left: null, top: null, width: 368 }],
  ] as const)("%s", (_, highlight, width, height, card) => {
    expect(cardPlacement(highlight, width, height)).toEqual(card);
  });
});
