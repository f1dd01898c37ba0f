import { describe, expect, it } from "vitest";
import { endProgrammeText } from "./endProgrammeText";
import { customLength } from "./quickTimerLength";

describe("the quick timer's custom field", () => {
  it.each([
    ["90", 5400],
    ["5:30", 330],
    [" 5:30 ", 330],
    ["0:30", 60],
    ["1:75", 135],
    ["999", 59_940],
    ["1440", null],
    ["abc", null],
    ["1:2:3", null],
    ["1234", null],
    ["5:", null],
    ["5:123", null],
    ["", null],
  ])("%j sets %j seconds", (text, seconds) => {
    expect(customLength(text)).toBe(seconds);
  });
});

describe("the end-programme confirmation", () => {
  it.each([
    [0, "The live timer stops, the stage display clears and the programme is marked completed."],
    [
      1,
      "Sunday Service is still live. 1 programme item has not been run. Ending now will stop the live timer and mark the remaining item as Not Run.",
    ],
    [
      4,
      "Sunday Service is still live. 4 programme items have not been run. Ending now will stop the live timer and mark the remaining items as Not Run.",
    ],
  ])("with %d items not run says the right thing", (upcoming, text) => {
    expect(endProgrammeText("Sunday Service", upcoming)).toBe(text);
  });
});
