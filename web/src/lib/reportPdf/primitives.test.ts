import { describe, expect, it } from "vitest";
import { box, disc, wrappedText, wrapWords, type PageLines } from "./primitives";

describe("wrapWords", () => {
  it.each([
    ["  one two   three ", 12, ["one two", "three"]],
    ["one two three", 13, ["one two three"]],
    ["a supercalifragilistic word", 12, ["a", "supercalifragilistic", "word"]],
    ["", 12, []],
  ])("%j at %d characters", (text, limit, lines) => expect(wrapWords(text, limit)).toEqual(lines));
});

describe("wrappedText", () => {
  it("lays lines a leading apart, at least 12 characters wide, and gives the next baseline", () => {
    const page: PageLines = [];
    // 9 pt over 40 points would allow 8 characters: the floor of 12 holds.
    const next = wrappedText(page, "Welcome and notices now", 70, 352, 40, {
      size: 9,
      leading: 12,
    });
    expect(page.filter((entry) => entry.startsWith("BT"))).toEqual([
      "BT /F1 9 Tf 70 352 Td (Welcome and) Tj ET",
      "BT /F1 9 Tf 70 340 Td (notices now) Tj ET",
    ]);
    expect(next).toBe(328);
  });

  it("draws nothing for an empty text", () => {
    const page: PageLines = [];
    expect(wrappedText(page, "   ", 42, 100, 511)).toBe(100);
    expect(page).toEqual([]);
  });
});

describe("shapes", () => {
  it("strokes a box only when it has a border", () => {
    const page: PageLines = [];
    box(page, 42, 598, 120.25, 82, [0.98, 0.99, 0.98], [0.84, 0.88, 0.85]);
    box(page, 42, 676, 120.25, 4, [0.02, 0.48, 0.22]);
    expect(page).toEqual([
      "0.98 0.99 0.98 rg",
      "0.84 0.88 0.85 RG 0.7 w",
      "42 598 120.25 82 re B",
      "0.02 0.48 0.22 rg",
      "42 676 120.25 4 re f",
    ]);
  });

  it("closes a disc with four curves from its rightmost point", () => {
    const page: PageLines = [];
    disc(page, 100, 100, 10, [1, 1, 1]);
    expect(page).toEqual([
      "1 1 1 rg",
      "110 100 m",
      "110 105.522847498 105.522847498 110 100 110 c",
      "94.477152502 110 90 105.522847498 90 100 c",
      "90 94.477152502 94.477152502 90 100 90 c",
      "105.522847498 90 110 94.477152502 110 100 c",
      "h f",
    ]);
  });
});
