// Quiz reports and the sample question files, as the quiz page uses them.
export { quizReportCsv } from "./quizReportCsv";
export { quizReportPdf, type ReportLocale } from "./quizReportPdf";
export {
  exportQuizReport,
  saveQuizSample,
  QUIZ_EXPORT_FAILED,
  QUIZ_SAMPLE_FAILED,
  type ExportHost,
  type ExportOutcome,
  type QuizExportKind,
  type QuizSampleFormat,
} from "./quizExports";
export { participantTally, type ParticipantTally } from "./participantTally";
