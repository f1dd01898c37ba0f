import { describe, expect, it } from "vitest";
import { parseImportDuration } from "./parseImportDuration";
import { parseRunningOrderLines } from "./parseRunningOrderLines";

const warn = (title: string) => `Set a duration for “${title}”.`;

describe("parseRunningOrderLines", () => {
  // [line alone in a document, item it gives (null: none), warnings]
  it.each<[string, [string, number] | null, string[]]>([
    ["Welcome - 5", ["Welcome", 300], []],
    ["Sermon | 30 min", ["Sermon", 1800], []],
    ["Worship — 00:20:00", ["Worship", 1200], []],
    ["Offering – 4 MINS", ["Offering", 240], []],
    ["Prayer (5)", ["Prayer", 300], []],
    ["Announcements [2 mins]", ["Announcements", 120], []],
    ["Reading - 1:30", ["Reading", 90], []],
    ["Pre-service music - 10", ["Pre-service music", 600], []],
    ["Psalm 23 - 5", ["Psalm 23", 300], []],
    ["Welcome 5 min", ["Welcome 5 min", 300], [warn("Welcome 5 min")]],
    ["Q&A (30 s)", ["Q&A (30 s)", 300], [warn("Q&A (30 s)")]],
    ["1. Opening prayer", ["Opening prayer", 300], [warn("Opening prayer")]],
    ["2) Choir - 6", ["Choir", 360], []],
    ["• Notices\u00A0\t - 2", ["Notices", 120], []],
    ["10:30", null, []],
    ["9:45 pm", null, []],
    ["9:45PM", null, []],
    // A number and "." is a list mark only when no digit follows.
    ["10.30", null, []],
    ["9.45 pm", null, []],
    ["9.45 PM", null, []],
    ["10.30 Welcome", ["10.30 Welcome", 300], [warn("10.30 Welcome")]],
    ["Programme:", null, []],
    ["Running order", null, []],
    ["START TIME -", null, []],
    ["x", null, []],
    ["   ", null, []],
    ["y".repeat(161), null, []],
    ["y".repeat(160), ["y".repeat(160), 300], [warn(`${"y".repeat(55)}…`)]],
    ["z".repeat(55), ["z".repeat(55), 300], [warn("z".repeat(55))]],
  ])("%j", (line, item, warnings) => {
    const found: string[] = [];
    const items = parseRunningOrderLines(line, found);
    expect(items.map(({ title, durationSeconds }) => [title, durationSeconds])).toEqual(
      item === null ? [] : [item],
    );
    expect(found).toEqual(warnings);
  });

  it("splits at line feeds with or without carriage returns and keeps the order", () => {
    const warnings: string[] = [];
    const items = parseRunningOrderLines("Welcome - 5\r\n\r\nSermon - 30\nBlessing", warnings);
    expect(items.map((item) => item.title)).toEqual(["Welcome", "Sermon", "Blessing"]);
    expect(warnings).toEqual([warn("Blessing")]);
  });
});

describe("parseImportDuration", () => {
  const day1900 = (seconds: number) => new Date(Date.UTC(1899, 11, 30) + seconds * 1000);
  const day1904 = (seconds: number) => new Date(Date.UTC(1904, 0, 1) + seconds * 1000);

  it.each<[string, unknown, number | null]>([
    ["a quarter day", 0.25, 21_600],
    ["minutes as a number", 15, 900],
    ["zero minutes", 0, 0],
    ["one is a minute, not a day", 1, 60],
    ["fractional minutes", 2.5, 150],
    ["not finite", Number.NaN, null],
    ["unit words", "1 hour 15 minutes", 4500],
    ["short units", "1h 30m", 5400],
    ["decimal hours", "1.5 hrs", 5400],
    ["seconds", "45 secs", 45],
    ["any case, no-break space", "2\u00A0MINS", 120],
    ["digits are minutes", " 5 ", 300],
    ["m:ss", "1:30", 90],
    ["h:mm:ss", "1:02:03", 3723],
    ["words only", "about five", null],
    ["empty", "", null],
    ["nothing", null, null],
    ["a boolean", true, null],
    ["time cell, 1900 system", day1900(5 * 60), 300],
    ["time cell with seconds, 1904 system", day1904(3723), 3723],
    ["time cell a hair off a whole second", day1900(90.0004), 90],
    ["a real date is no duration", new Date(Date.UTC(2026, 4, 3, 0, 5)), null],
    ["the day after day 0", day1900(86_400 + 300), null],
  ])("%s", (_, value, seconds) => {
    expect(parseImportDuration(value as never)).toBe(seconds);
  });
});
