// The builder's unsaved header fields, kept beside the stored fields they were made from. When
// the stored programme changes under the builder (a sync, another window), the fields the
// operator has not touched follow it and the operator's own edits stay; saving writes only the
// edits, so an open builder never puts back what another computer changed.
import { DEFAULT_PROGRAMME_NAME, type Programme } from "./programmeModel";

export interface ProgrammeHeaderFields {
  name: string;
  date: string;
  startTime: string;
  autoStart: boolean;
  autoStop: boolean;
}

export interface ProgrammeDraft {
  // The stored fields the draft was last made from or followed.
  base: ProgrammeHeaderFields;
  // What the builder shows.
  fields: ProgrammeHeaderFields;
}

const headerKeys = ["name", "date", "startTime", "autoStart", "autoStop"] as const;

// Missing automation flags count as off.
export const headerFieldsOf = (programme: Programme): ProgrammeHeaderFields => ({
  name: programme.name,
  date: programme.date,
  startTime: programme.startTime,
  autoStart: programme.autoStart === true,
  autoStop: programme.autoStop === true,
});

export const sameHeaderFields = (a: ProgrammeHeaderFields, b: ProgrammeHeaderFields) =>
  headerKeys.every((key) => a[key] === b[key]);

export const draftOf = (stored: ProgrammeHeaderFields): ProgrammeDraft => ({
  base: stored,
  fields: stored,
});

export const editDraft = (
  draft: ProgrammeDraft,
  patch: Partial<ProgrammeHeaderFields>,
): ProgrammeDraft => ({ base: draft.base, fields: { ...draft.fields, ...patch } });

// The draft over a newer stored copy: untouched fields take its values, edited ones stay. The
// same draft when the stored fields are the ones it was made from.
export function followStored(draft: ProgrammeDraft, stored: ProgrammeHeaderFields): ProgrammeDraft {
  if (sameHeaderFields(draft.base, stored)) return draft;
  const fields = { ...stored };
  for (const key of headerKeys) {
    if (draft.fields[key] !== draft.base[key]) Object.assign(fields, { [key]: draft.fields[key] });
  }
  return { base: stored, fields };
}

// "Unsaved changes": an edit that differs from the stored copy.
export const hasUnsavedEdits = (draft: ProgrammeDraft) =>
  !sameHeaderFields(draft.fields, draft.base);

// What saving writes: each field whose saved form (the name trimmed, or the default name when
// blank) differs from the stored copy. Empty when saving would change nothing.
export function draftChanges(draft: ProgrammeDraft): Partial<ProgrammeHeaderFields> {
  const saved = { ...draft.fields, name: draft.fields.name.trim() || DEFAULT_PROGRAMME_NAME };
  const changes: Partial<ProgrammeHeaderFields> = {};
  for (const key of headerKeys) {
    if (saved[key] !== draft.base[key]) Object.assign(changes, { [key]: saved[key] });
  }
  return changes;
}
