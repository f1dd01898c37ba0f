// The detailed quiz PDF of one finished game: standings, then every recorded answer.
// pdf-lib is loaded only when a report is made.
import type { QuizHistoryEntry, QuizResult } from "../../stores/quizModel";
import { rankParticipants } from "../../stores/quizRanking";
import { participantTally } from "./participantTally";
import { ReportPages } from "./reportPdfPages";

// Tests pin the locale and zone; the program uses the computer's.
export interface ReportLocale {
  locale?: string;
  timeZone?: string;
}

const ROOM_FOR_ANSWER = 82;

export async function quizReportPdf(
  entry: QuizHistoryEntry,
  where: ReportLocale = {},
): Promise<Uint8Array> {
  const { PDFDocument, StandardFonts, rgb } = await import("pdf-lib");
  const document = await PDFDocument.create();
  const fonts = {
    regular: await document.embedFont(StandardFonts.Helvetica),
    bold: await document.embedFont(StandardFonts.HelveticaBold),
  };
  const accent = rgb(0.02, 0.55, 0.25);
  const wrong = rgb(0.75, 0.12, 0.12);
  const pages = new ReportPages(document, fonts, { text: rgb(0.08, 0.1, 0.09), accent });
  const completed = new Date(entry.endedAt).toLocaleString(where.locale, {
    timeZone: where.timeZone,
  });

  pages.text("DETAILED QUIZ REPORT", { size: 22, bold: true });
  pages.text(entry.name, { size: 15, bold: true, color: accent });
  pages.text(`Completed ${completed}`, { color: rgb(0.35, 0.39, 0.37) });

  pages.space(12);
  pages.text("FINAL STANDINGS", { size: 13, bold: true });
  for (const participant of rankParticipants(entry.participants)) {
    const { correct, answered } = participantTally(entry.results, participant.id);
    const lifelines = participant.lifelinesUsed.join(", ") || "none";
    const score = participant.score.toLocaleString(where.locale);
    pages.text(
      `${participant.rank}. ${participant.name}  |  ${score} points  |  ` +
        `${correct}/${answered} correct  |  Lifelines: ${lifelines}`,
      { bold: participant.rank === 1 },
    );
  }

  pages.space(12);
  pages.text("ANSWER DETAILS", { size: 13, bold: true });
  if (entry.results.length === 0) pages.text("No answers were recorded.");
  for (const result of entry.results) {
    pages.keepRoom(ROOM_FOR_ANSWER);
    pages.text(answerHeading(result), { bold: true, color: result.correct ? accent : wrong });
    const detail = { indent: 12 };
    pages.text(result.questionPrompt, detail);
    pages.text(`Selected: ${result.selectedLabel}: ${result.selectedText}`, detail);
    if (!result.correct) {
      pages.text(`Correct: ${result.correctLabel}: ${result.correctText}`, detail);
    }
    pages.text(`${result.correct ? "Correct" : "Incorrect"} | ${result.pointsAwarded} points`, {
      ...detail,
      bold: true,
    });
    pages.space(7);
  }
  return document.save();
}

const answerHeading = (result: QuizResult): string =>
  `Question ${result.questionNumber}${result.bonus ? " (passed)" : ""} - ${result.participantName}`;
