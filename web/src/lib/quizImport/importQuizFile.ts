// Reads one chosen file into questions for the deck: the file kind picks the reader, the
// parsers do the rest. Nothing here touches the quiz; the page confirms first.
import { fileExtension } from "../documents/fileExtension";
import { REFUSAL_SENTENCES, type DocumentRead } from "../documents/documentRefusal";
import { readPdfText } from "../documents/readPdfText";
import { readerFailureText } from "../documents/readerFailureText";
import { readSheetOffThread, readWordOffThread } from "../documents/readOffThread";
import { readCsvRows } from "./csvRows";
import { parseQuizTable } from "./parseQuizTable";
import { parseQuizText } from "./parseQuizText";
import { IMPORT_LIMITS, normaliseDocumentText, type QuizImportOutcome } from "./quizImportModel";

export const UNREADABLE_FILE = "The file could not be read.";
const WRONG_KIND = "Choose an Excel, CSV, Word or text-based PDF file.";
const NO_PDF_TEXT = "This PDF contains no selectable text. Use the Word or Excel version instead.";

export type QuizImportFile = Pick<File, "name" | "size" | "arrayBuffer" | "text">;

// What was read goes to `parse`; a file refused for a cause the import knows gets its sentence.
const parsed = <T>(
  read: DocumentRead<T>,
  parse: (value: T) => QuizImportOutcome,
): QuizImportOutcome =>
  read.kind === "read" ? parse(read.value) : { ok: false, error: REFUSAL_SENTENCES[read.cause] };

async function readQuizFile(file: QuizImportFile): Promise<QuizImportOutcome> {
  const extension = fileExtension(file.name);
  const isDocument = extension === "docx" || extension === "pdf";
  const limit = isDocument ? IMPORT_LIMITS.documentBytes : IMPORT_LIMITS.otherBytes;
  if (file.size > limit) {
    return {
      ok: false,
      error: `The file is larger than the ${limit / 1_048_576} MB safety limit.`,
    };
  }
  switch (extension) {
    case "docx": {
      const word = await readWordOffThread(await file.arrayBuffer());
      return parsed(word, ({ text }) => parseQuizText(text, file.name));
    }
    case "pdf": {
      const pdf = await readPdfText(await file.arrayBuffer());
      return parsed(pdf, (text) =>
        normaliseDocumentText(text).trim() === ""
          ? { ok: false, error: NO_PDF_TEXT }
          : parseQuizText(text, file.name),
      );
    }
    case "csv": {
      const csv = readCsvRows(await file.text());
      return csv.ok ? parseQuizTable(csv.rows, file.name) : csv;
    }
    case "xlsx": {
      const sheet = await readSheetOffThread(await file.arrayBuffer());
      return parsed(sheet, (rows) => parseQuizTable(rows, file.name));
    }
    default:
      return { ok: false, error: WRONG_KIND };
  }
}

// A failure of a file library (a damaged file) keeps that library's own text.
export async function importQuizFile(file: QuizImportFile): Promise<QuizImportOutcome> {
  try {
    return await readQuizFile(file);
  } catch (error) {
    return { ok: false, error: readerFailureText(error) || UNREADABLE_FILE };
  }
}
