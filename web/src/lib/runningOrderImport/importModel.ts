// What a running-order import gives the New Programme menu, its limits, its texts, and the one
// text clean-up every reader shares.
export interface ImportedItem {
  title: string;
  durationSeconds: number;
  notes: string;
}

export interface ImportResult {
  name: string;
  items: ImportedItem[];
  warnings: string[];
}

// A failure's message is empty when the reader gave none; the menu then words it itself.
export type ImportOutcome = { ok: true; result: ImportResult } | { ok: false; error: string };

export const IMPORT_LIMITS = {
  items: 150,
  warnings: 8,
  fileBytes: 15_728_640,
  fallbackSeconds: 300,
} as const;

export const IMPORT_MESSAGES = {
  wrongKind: "Choose a Word (.docx), Excel (.xlsx), or text-based PDF file.",
  tooLarge: "Choose a file smaller than 15 MB.",
  noItems: "No programme items could be found in this document.",
  noPdfText: "This PDF contains no selectable text. Use the Word or Excel version instead.",
  tooManyItems: "Only the first 150 items were imported.",
  // The menu's own words for a failure without a message.
  notImported: "This document could not be imported.",
} as const;

export const setDurationWarning = (title: string): string => `Set a duration for “${title}”.`;

export const untitledRowWarning = (row: number): string =>
  `Row ${row} has no title and was not imported.`;

// The value as text, no-break spaces as blanks, every run of blanks and tabs one blank, trimmed.
export const normaliseImportText = (value: string | undefined | null): string =>
  (value ?? "")
    .replace(/\u00A0/g, " ")
    .replace(/[ \t]+/g, " ")
    .trim();
