// Why a document was refused before, or instead of, a reader library's own message, and the one
// sentence that tells the operator what is wrong with the file. Both imports show the same
// sentence for the same cause.
export type DocumentRefusal =
  // More entries in the archive than any Word document or workbook has.
  | "too-many-parts"
  // A part unpacks to far more than any text or table deflates from.
  | "inflating"
  // A workbook (or a Word file's parts beside its text) holding more than the readers take.
  | "too-large"
  // An archive that does not add up: its directory, its counts, its sizes or its data.
  | "damaged"
  // An Office file saved with a password: an encrypted package, no archive.
  | "password-protected"
  // A .doc or .xls of the older binary format under a new name.
  | "older-format"
  // A workbook named as a Word document, and the other way round.
  | "is-workbook"
  | "is-word-document"
  | "pdf-password-protected"
  | "pdf-damaged";

export type DocumentRead<T> =
  { kind: "read"; value: T } | { kind: "refused"; cause: DocumentRefusal };

export const REFUSAL_SENTENCES: Record<DocumentRefusal, string> = {
  "too-many-parts":
    "This file holds more parts than any Word document or workbook, so it was not read.",
  inflating:
    "This file unpacks to far more data than any document of its size, so it was not read.",
  "too-large":
    "This file holds more data than the import can read; copy what you need into a new file and import that.",
  damaged: "This file is damaged and cannot be read.",
  "password-protected":
    "This file is password-protected; save a copy without a password and import that.",
  "older-format":
    "This file is in the older Word or Excel format; save it as .docx or .xlsx and import that.",
  "is-workbook": "This file is an Excel workbook, not a Word document; rename it to end in .xlsx.",
  "is-word-document":
    "This file is a Word document, not an Excel workbook; rename it to end in .docx.",
  "pdf-password-protected":
    "This PDF is password-protected; save a copy without a password and import that.",
  "pdf-damaged": "This PDF is damaged or incomplete and cannot be read.",
};

export const refused = (cause: DocumentRefusal): { kind: "refused"; cause: DocumentRefusal } => ({
  kind: "refused",
  cause,
});
