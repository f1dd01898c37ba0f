// The builder's header fields, held on the page until saved. "Unsaved changes" while any differs
// from the stored programme; leaving the page or quitting then asks first.
import { useEffect, useRef, useState } from "react";
import { guardUnsavedChanges } from "../../lib/unsavedChanges";
import { liveSessionStore } from "../../stores/liveSessionStore";
import {
  DEFAULT_PROGRAMME_NAME,
  getProgramme,
  isInPast,
  programmeStore,
  todayDate,
  type Programme,
} from "../../stores/programmeStore";

export interface ProgrammeFormFields {
  name: string;
  date: string;
  startTime: string;
  autoStart: boolean;
  autoStop: boolean;
}

export const PAST_START_MESSAGE =
  "Start time must be in the future. Please choose a later date or time.";

const fieldsOf = (programme: Programme): ProgrammeFormFields => ({
  name: programme.name,
  date: programme.date,
  startTime: programme.startTime,
  autoStart: programme.autoStart === true,
  autoStop: programme.autoStop === true,
});

const sameFields = (a: ProgrammeFormFields, b: ProgrammeFormFields) =>
  a.name === b.name &&
  a.date === b.date &&
  a.startTime === b.startTime &&
  a.autoStart === b.autoStart &&
  a.autoStop === b.autoStop;

export function useProgrammeForm(programme: Programme) {
  const [fields, setFields] = useState(() => fieldsOf(programme));
  const [savedAt, setSavedAt] = useState<number | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [today] = useState(() => todayDate());

  const completed = programme.status === "completed";
  const dirty = !sameFields(fields, fieldsOf(programme));
  const startInPast =
    !completed && fields.startTime !== "" && isInPast(fields.date || today, fields.startTime);

  // Read when the operator leaves, which can follow a save in the same click: the fields as
  // they are now against the programme as stored now, not as last rendered.
  const currentFields = useRef(fields);
  currentFields.current = fields;
  useEffect(
    () =>
      guardUnsavedChanges(() => {
        const stored = getProgramme(programme.id);
        return stored !== undefined && !sameFields(currentFields.current, fieldsOf(stored));
      }),
    [programme.id],
  );

  const change = (patch: Partial<ProgrammeFormFields>) => {
    if ("date" in patch || "startTime" in patch) setMessage(null);
    setFields((current) => ({ ...current, ...patch }));
  };

  // Refuses a start in the past with the message; gives whether the action may go on.
  const validate = (): boolean => {
    if (!startInPast) return true;
    setMessage(PAST_START_MESSAGE);
    return false;
  };

  // Writes the header fields; gives the programme as stored afterwards.
  const writeFields = (): Programme | undefined => {
    programmeStore.update(programme.id, {
      name: fields.name.trim() || DEFAULT_PROGRAMME_NAME,
      date: fields.date,
      startTime: fields.startTime,
      autoStart: fields.autoStart,
      autoStop: fields.autoStop,
    });
    const stored = getProgramme(programme.id);
    if (stored !== undefined) {
      currentFields.current = fieldsOf(stored);
      setFields(currentFields.current);
    }
    return stored;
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
