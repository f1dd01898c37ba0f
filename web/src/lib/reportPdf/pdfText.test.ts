import { describe, expect, it } from "vitest";
import { planOutcomeText, reportDurationText } from "./durationText";
import { pdfNumber } from "./pdfNumber";
import { pdfSafeText } from "./pdfText";

describe("pdfSafeText", () => {
  it.each([
    ["Prayer (closing)", "Prayer \\(closing\\)"],
    ["Café", "Cafe"],
    ["Praise 🎵", "Praise ??"],
    ["a–b", "a-b"],
    ["“Hope” isn’t", '"Hope" isn\'t'],
    ["C:\\path", "C:\\\\path"],
    ["ﬁve", "five"],
    ["Εκκλησία", "????????"],
    ["tab\there", "tab?here"],
  ])("%j → %j", (text, expected) => expect(pdfSafeText(text)).toBe(expected));
});

describe("reportDurationText", () => {
  it.each([
    [3725, "1h 2m"],
    [7200, "2h 0m"],
    [320, "5m 20s"],
    [300, "5m"],
    [0, "0s"],
    [45, "45s"],
    [-45, "-45s"],
    [59.5, "1m"],
    [-90, "-1m 30s"],
  ])("%d s → %s", (seconds, expected) => expect(reportDurationText(seconds)).toBe(expected));
});

describe("planOutcomeText", () => {
  it.each([
    [0, "On plan"],
    [0.3, "0s over"],
    [-90, "1m 30s under"],
    [3725, "1h 2m over"],
  ])("%d s → %s", (seconds, expected) => expect(planOutcomeText(seconds)).toBe(expected));
});

describe("pdfNumber", () => {
  it.each([
    [0, "0"],
    [-0, "0"],
    [42, "42"],
    [120.25, "120.25"],
    [491 / 3, "163.66666666666666"],
    [-2.5, "-2.5"],
    [1e-7, "0.0000001"],
    [-1.5e-9, "-0.0000000015"],
    [1.2345e-7, "0.00000012345"],
    [1e21, "1000000000000000000000"],
    [2.5e22, "25000000000000000000000"],
  ])("%d → %s", (value, expected) => {
    expect(pdfNumber(value)).toBe(expected);
    expect(Number(pdfNumber(value))).toBe(value === 0 ? 0 : value);
  });
});
