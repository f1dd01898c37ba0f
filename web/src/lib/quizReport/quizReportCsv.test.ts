import { describe, expect, it } from "vitest";
import type { QuizHistoryEntry } from "../../stores/quizModel";
import { quizReportCsv } from "./quizReportCsv";
import { reportEntry, reportResult } from "./reportTestKit";

describe("quizReportCsv", () => {
  it("writes the standings and every answer in the checked form", () => {
    const entry: QuizHistoryEntry = reportEntry({
      participants: [
        { id: "p2", name: 'Say "hi"', score: 0, lifelinesUsed: [] },
        { id: "p1", name: "=SUM(A1)", score: 300, lifelinesUsed: ["fifty-fifty", "ask-audience"] },
      ],
      results: [reportResult({ participantId: "p1", participantName: "=SUM(A1)" })],
    });
    expect(quizReportCsv(entry)).toBe(
      [
        '"Quiz","Sunday Quiz"',
        '"Started","2026-05-03T10:15:00.000Z"',
        '"Completed","2026-05-03T11:00:00.000Z"',
        "",
        '"STANDINGS"',
        '"Rank","Participant","Score","Correct","Incorrect","Lifelines used"',
        `"1","'=SUM(A1)","300","1","0","fifty-fifty; ask-audience"`,
        '"2","Say ""hi""","0","0","0","None"',
        "",
        '"ANSWER DETAILS"',
        '"Question","Question text","Participant","Selected answer","Correct answer","Result","Passed question","Points","Answered at"',
        `"3","'-1 or +1?","'=SUM(A1)","B: Plus one","B: Plus one","Correct","Yes","300","2026-05-03T10:30:00.000Z"`,
      ].join("\r\n"),
    );
  });

  it("ends with the answer header for a game without results, ties ranked 1, 1, 3", () => {
    const lines = quizReportCsv(
      reportEntry({
        participants: [
          { id: "c", name: "Cleo", score: 100, lifelinesUsed: [] },
          { id: "b", name: "Ben", score: 300, lifelinesUsed: [] },
          { id: "a", name: "Ann", score: 300, lifelinesUsed: [] },
        ],
        results: [],
      }),
    ).split("\r\n");
    expect(lines.slice(6, 9).map((line) => line.split(",").slice(0, 2).join(","))).toEqual([
      '"1","Ann"',
      '"1","Ben"',
      '"3","Cleo"',
    ]);
    expect(lines.slice(-2)).toEqual([
      '"ANSWER DETAILS"',
      '"Question","Question text","Participant","Selected answer","Correct answer","Result","Passed question","Points","Answered at"',
    ]);
  });
});
