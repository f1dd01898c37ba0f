import { describe, expect, it } from "vitest";
import type { TextItem } from "pdfjs-dist/types/src/display/api";
import { pdfPageItems } from "../documents/pdfTestKit";
import { quizReportPdf } from "./quizReportPdf";
import { reportEntry, reportResult } from "./reportTestKit";

const UTC_EN = { locale: "en-US", timeZone: "UTC" };
const lines = (pages: TextItem[][]) =>
  pages
    .flat()
    .map((item) => item.str)
    .filter((text) => text.trim() !== "");
// pdf.js gives runs of spaces as one; the texts are compared as a reader sees them.
const squeezed = (text: string) => text.replace(/ +/g, " ");

describe("quizReportPdf", () => {
  it("is a complete PDF for the save command's check", async () => {
    const bytes = await quizReportPdf(reportEntry(), UTC_EN);
    const text = new TextDecoder("latin1").decode(bytes);
    expect(text.startsWith("%PDF-")).toBe(true);
    expect(text.endsWith("%%EOF")).toBe(true);
  });

  it("lists standings ranked 1, 1, 3 and the answers, in order", async () => {
    const entry = reportEntry({
      participants: [
        { id: "c", name: "Cleo", score: 100, lifelinesUsed: [] },
        { id: "b", name: "Ben", score: 300, lifelinesUsed: ["fifty-fifty", "nominate-helper"] },
        { id: "a", name: "Ann", score: 300, lifelinesUsed: [] },
      ],
      results: [
        reportResult({ participantId: "a", participantName: "Ann", bonus: false }),
        reportResult({
          id: "r2",
          participantId: "c",
          participantName: "Cleo",
          correct: false,
          pointsAwarded: 0,
          selectedLabel: "A",
          selectedText: "Minus one",
        }),
      ],
    });
    expect(lines(await pdfPageItems(await quizReportPdf(entry, UTC_EN)))).toEqual([
      "KORAVENT",
      "DETAILED QUIZ REPORT",
      "Sunday Quiz",
      "Completed 5/3/2026, 11:00:00 AM",
      "FINAL STANDINGS",
      squeezed("1. Ann  |  300 points  |  1/1 correct  |  Lifelines: none"),
      squeezed("1. Ben  |  300 points  |  0/0 correct  |  Lifelines: fifty-fifty, nominate-helper"),
      squeezed("3. Cleo  |  100 points  |  0/1 correct  |  Lifelines: none"),
      "ANSWER DETAILS",
      "Question 3 - Ann",
      "-1 or +1?",
      "Selected: B: Plus one",
      "Correct | 300 points",
      "Question 3 (passed) - Cleo",
      "-1 or +1?",
      "Selected: A: Minus one",
      "Correct: B: Plus one",
      "Incorrect | 0 points",
    ]);
  });

  it("says when no answers were recorded", async () => {
    const pages = await pdfPageItems(await quizReportPdf(reportEntry({ results: [] }), UTC_EN));
    expect(lines(pages).at(-1)).toBe("No answers were recorded.");
  });

  // Locale texts carry narrow and no-break spaces; they print as spaces, not "?".
  it.each([
    ["“Café” – it’s", "en-US", "?Caf?? - it's", "1,200 points"],
    ["Quiz", "fr-FR", "Quiz", "1 200 points"],
  ])("prints %s in %s as %s", async (name, locale, title, points) => {
    const entry = reportEntry({
      name,
      participants: [{ id: "p1", name: "Ann", score: 1200, lifelinesUsed: [] }],
    });
    const printed = lines(
      await pdfPageItems(await quizReportPdf(entry, { locale, timeZone: "UTC" })),
    );
    expect(printed[2]).toBe(title);
    expect(printed.some((line) => line.includes(`| ${points} |`))).toBe(true);
    expect(printed.join("\n")).not.toContain("?AM");
    expect(printed[3]).toMatch(/^Completed [ -~]+$/);
    expect(printed[3]).not.toContain("?");
  });

  it("wraps a long question over pages, never below the bottom margin", async () => {
    const prompt = Array.from({ length: 100 }, (_, i) => `word${i}`)
      .join(" ")
      .slice(0, 500);
    const results = Array.from({ length: 40 }, (_, i) =>
      reportResult({ id: `r${i}`, questionPrompt: prompt, correct: i % 2 === 0 }),
    );
    const pages = await pdfPageItems(await quizReportPdf(reportEntry({ results }), UTC_EN));
    expect(pages.length).toBeGreaterThan(2);
    for (const items of pages) {
      expect(items[0]).toMatchObject({ str: "KORAVENT" });
      expect([items[0]!.transform[4], items[0]!.transform[5]]).toEqual([42, 812]);
      const drawn = items.filter((item) => item.str.trim() !== "");
      expect(Math.min(...drawn.map((item) => item.transform[5] as number))).toBeGreaterThanOrEqual(
        42,
      );
      expect(Math.max(...drawn.map((item) => item.transform[4] + item.width))).toBeLessThanOrEqual(
        547,
      );
    }
    // Every 500-character question takes more than one line.
    expect(lines(pages).filter((line) => line.startsWith("word")).length).toBeGreaterThan(80);
  });
});
