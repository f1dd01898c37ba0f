// The running order in the text of a Word document or a PDF: one item per line, its duration
// after a separator or in brackets at the end; a line without one becomes an item of the
// fallback length, with a warning to set it.
import {
  IMPORT_LIMITS,
  normaliseImportText,
  setDurationWarning,
  type ImportedItem,
} from "./importModel";
import { parseImportDuration } from "./parseImportDuration";

// "1. ", "2) ", "- ", "• ". A number and "." marks a list only when no digit follows, so clock
// times such as "10.30" keep their hours.
const LIST_MARK = /^(?:\d+(?:\.(?!\d)|\))|[-•])\s*/;
const HEADING = /^(?:programme|program|schedule|running order|date|start time)\s*[:-]?$/i;
const CLOCK = /^\d{1,2}[:.]\d{2}\s*(?:am|pm)?$/i;

const ANY_UNIT = "hours|hour|hrs|hr|h|minutes|minute|mins|min|m|seconds|second|secs|sec|s";
const HOUR_MINUTE_UNIT = "hours|hour|hrs|hr|h|minutes|minute|mins|min|m";
const durationPattern = (units: string) => `\\d+(?::\\d{1,2}){0,2}(?:\\s*(?:${units}))?`;

const AFTER_SEPARATOR = new RegExp(`^(.*?)\\s*[|–—-]\\s*(${durationPattern(ANY_UNIT)})\\s*$`, "i");
const IN_BRACKETS = new RegExp(
  `^(.*?)[([]\\s*(${durationPattern(HOUR_MINUTE_UNIT)})\\s*[)\\]]\\s*$`,
  "i",
);

const TITLE_ONLY_LENGTH = { min: 2, max: 160 } as const;
const WARNING_TITLE_LENGTH = 55;

function timedItem(line: string, pattern: RegExp): ImportedItem | null {
  const match = line.match(pattern);
  if (match === null) return null;
  const seconds = parseImportDuration(match[2]);
  return seconds === null ? null : { title: match[1]!.trim(), durationSeconds: seconds, notes: "" };
}

function titleOnlyItem(line: string, warnings: string[]): ImportedItem | null {
  const characters = [...line];
  if (characters.length < TITLE_ONLY_LENGTH.min || characters.length > TITLE_ONLY_LENGTH.max) {
    return null;
  }
  if (CLOCK.test(line)) return null;
  const shown = characters.slice(0, WARNING_TITLE_LENGTH).join("");
  warnings.push(setDurationWarning(characters.length > WARNING_TITLE_LENGTH ? `${shown}…` : shown));
  return { title: line, durationSeconds: IMPORT_LIMITS.fallbackSeconds, notes: "" };
}

export function parseRunningOrderLines(text: string, warnings: string[]): ImportedItem[] {
  const items: ImportedItem[] = [];
  for (const raw of text.split(/\r?\n/)) {
    const line = normaliseImportText(raw).replace(LIST_MARK, "");
    if (line === "" || HEADING.test(line)) continue;
    const item =
      timedItem(line, AFTER_SEPARATOR) ??
      timedItem(line, IN_BRACKETS) ??
      titleOnlyItem(line, warnings);
    if (item !== null) items.push(item);
  }
  return items;
}
