// The builder's header fields, held on the page until saved. They follow the stored programme
// where the operator has not edited them (a sync or another window may change it); "Unsaved
// changes" shows for the operator's own edits, and leaving the page or quitting then asks first.
import { useEffect, useRef, useState } from "react";
import { guardUnsavedChanges } from "../../lib/unsavedChanges";
import { liveSessionStore } from "../../stores/liveSessionStore";
import {
  draftChanges,
  draftOf,
  editDraft,
  followStored,
  hasUnsavedEdits,
  headerFieldsOf,
  type ProgrammeHeaderFields,
} from "../../stores/programmeDraft";
import {
  getProgramme,
  isInPast,
  programmeStore,
  todayDate,
  type Programme,
} from "../../stores/programmeStore";

export const PAST_START_MESSAGE =
  "Start time must be in the future. Please choose a later date or time.";

export function useProgrammeForm(programme: Programme) {
  const [heldDraft, setDraft] = useState(() => draftOf(headerFieldsOf(programme)));
  const [savedAt, setSavedAt] = useState<number | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [today] = useState(() => todayDate());

  // The stored programme moved on since the draft was made: follow it in this very render.
  const draft = followStored(heldDraft, headerFieldsOf(programme));
  if (draft !== heldDraft) setDraft(draft);
  const { fields } = draft;

  const completed = programme.status === "completed";
  const dirty = hasUnsavedEdits(draft);
  const startInPast =
    !completed && fields.startTime !== "" && isInPast(fields.date || today, fields.startTime);

  // Read when the operator leaves, which can follow a save in the same click: the draft as it
  // is now against the programme as stored now, not as last rendered.
  const currentDraft = useRef(draft);
  currentDraft.current = draft;
  useEffect(
    () =>
      guardUnsavedChanges(() => {
        const stored = getProgramme(programme.id);
        return (
          stored !== undefined &&
          hasUnsavedEdits(followStored(currentDraft.current, headerFieldsOf(stored)))
        );
      }),
    [programme.id],
  );

  const change = (patch: Partial<ProgrammeHeaderFields>) => {
    if ("date" in patch || "startTime" in patch) setMessage(null);
    currentDraft.current = editDraft(currentDraft.current, patch);
    setDraft(currentDraft.current);
  };

  // Refuses a start in the past with the message; gives whether the action may go on.
  const validate = (): boolean => {
    if (!startInPast) return true;
    setMessage(PAST_START_MESSAGE);
    return false;
  };

  // Writes the operator's edits, and nothing when there are none, so an untouched builder
  // never stamps over a newer copy from elsewhere; gives the programme as stored afterwards.
  const writeFields = (): Programme | undefined => {
    const stored = getProgramme(programme.id);
    if (stored === undefined) return undefined;
    const changes = draftChanges(followStored(currentDraft.current, headerFieldsOf(stored)));
    if (Object.keys(changes).length > 0) programmeStore.update(programme.id, changes);
    const written = getProgramme(programme.id);
    if (written !== undefined) {
      currentDraft.current = draftOf(headerFieldsOf(written));
      setDraft(currentDraft.current);
    }
    return written;
  };

  // Save Programme: validate, write, let a live session of it follow the new schedule.
  const save = (): Programme | undefined => {
    if (!validate()) return undefined;
    const stored = writeFields();
    if (stored !== undefined) liveSessionStore.updateSchedule(stored);
    setSavedAt(Date.now());
    return stored;
  };

  return {
    fields,
    change,
    dirty,
    saved: savedAt !== null && !dirty,
    message: message ?? (startInPast && fields.date !== "" ? PAST_START_MESSAGE : null),
    startInPast,
    completed,
    today,
    validate,
    writeFields,
    save,
  };
}

export type ProgrammeForm = ReturnType<typeof useProgrammeForm>;
