// Question import for the quiz page: `importQuizFile` reads a chosen file; the parsers work on
// rows and text already read.
export { importQuizFile, UNREADABLE_FILE, type QuizImportFile } from "./importQuizFile";
export { parseQuizTable } from "./parseQuizTable";
export { parseQuizText } from "./parseQuizText";
export { readCsvRows } from "./csvRows";
export type { QuizImport, QuizImportOutcome } from "./quizImportModel";
