// Reads one chosen document into the items of a draft programme: the file kind picks the reader,
// the parsers do the rest, and the result is finished the same way for every kind. Nothing here
// touches a store; the New Programme menu creates the draft.
import { fileExtension } from "../documents/fileExtension";
import { REFUSAL_SENTENCES, type DocumentRead } from "../documents/documentRefusal";
import { readerFailureText } from "../documents/readerFailureText";
import { readSheetOffThread, readWordOffThread } from "../documents/readOffThread";
import { readPdfText } from "../documents/readPdfText";
import {
  IMPORT_LIMITS,
  IMPORT_MESSAGES,
  normaliseImportText,
  type ImportedItem,
  type ImportOutcome,
  type ImportResult,
} from "./importModel";
import { parseRunningOrderLines } from "./parseRunningOrderLines";
import { readRunningOrderSheet } from "./readRunningOrderSheet";

export type RunningOrderFile = Pick<File, "name" | "size" | "arrayBuffer">;

type DocumentKind = "docx" | "xlsx" | "pdf";

const DEFAULT_NAME = "Imported Programme";

// What a reader read; a file refused for a cause the import knows fails with its sentence.
function valueOf<T>(read: DocumentRead<T>): T {
  if (read.kind !== "read") throw new Error(REFUSAL_SENTENCES[read.cause]);
  return read.value;
}

function kindOf(name: string): DocumentKind | null {
  const extension = fileExtension(name);
  return extension === "docx" || extension === "xlsx" || extension === "pdf" ? extension : null;
}

function importedProgrammeName(fileName: string): string {
  const name = fileName
    .replace(/\.(docx|xlsx|pdf)$/i, "")
    .replace(/[_-]+/g, " ")
    .trim();
  return name || DEFAULT_NAME;
}

async function readItems(
  kind: DocumentKind,
  bytes: ArrayBuffer,
  warnings: string[],
): Promise<ImportedItem[]> {
  switch (kind) {
    case "docx": {
      const word = valueOf(await readWordOffThread(bytes));
      warnings.push(...word.messages);
      return parseRunningOrderLines(word.text, warnings);
    }
    case "pdf": {
      const text = valueOf(await readPdfText(bytes));
      if (text.trim() === "") throw new Error(IMPORT_MESSAGES.noPdfText);
      return parseRunningOrderLines(text, warnings);
    }
    case "xlsx": {
      return readRunningOrderSheet(valueOf(await readSheetOffThread(bytes)), warnings);
    }
    default:
      return kind satisfies never;
  }
}

function finish(fileName: string, read: ImportedItem[], warnings: string[]): ImportOutcome {
  const items = read
    .map((item) => ({
      ...item,
      title: normaliseImportText(item.title),
      notes: normaliseImportText(item.notes),
    }))
    .filter((item) => item.title !== "")
    .slice(0, IMPORT_LIMITS.items);
  if (read.length > IMPORT_LIMITS.items) warnings.push(IMPORT_MESSAGES.tooManyItems);
  if (items.length === 0) return { ok: false, error: IMPORT_MESSAGES.noItems };
  const result: ImportResult = {
    name: importedProgrammeName(fileName),
    items,
    warnings: [...new Set(warnings)].slice(0, IMPORT_LIMITS.warnings),
  };
  return { ok: true, result };
}

// A reader library's failure (a damaged file) keeps the library's own message, or none.
export async function importRunningOrder(file: RunningOrderFile): Promise<ImportOutcome> {
  const kind = kindOf(file.name);
  if (kind === null) return { ok: false, error: IMPORT_MESSAGES.wrongKind };
  // Judged on the size the file reports, before a single byte is read.
  if (file.size > IMPORT_LIMITS.fileBytes) return { ok: false, error: IMPORT_MESSAGES.tooLarge };
  try {
    const warnings: string[] = [];
    const items = await readItems(kind, await file.arrayBuffer(), warnings);
    return finish(file.name, items, warnings);
  } catch (error) {
    return { ok: false, error: readerFailureText(error) };
  }
}
