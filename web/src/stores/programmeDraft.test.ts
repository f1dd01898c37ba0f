import { describe, expect, it } from "vitest";
import {
  draftChanges,
  draftOf,
  editDraft,
  followStored,
  hasUnsavedEdits,
  headerFieldsOf,
  type ProgrammeHeaderFields,
} from "./programmeDraft";
import type { Programme } from "./programmeModel";

const stored: ProgrammeHeaderFields = {
  name: "Sunday Service",
  date: "2026-03-08",
  startTime: "10:00",
  autoStart: false,
  autoStop: false,
};

describe("the builder's draft over its stored programme", () => {
  it("reads missing automation flags as off", () => {
    const programme = {
      ...stored,
      autoStart: undefined,
      autoStop: undefined,
    } as unknown as Programme;
    expect(headerFieldsOf(programme)).toEqual(stored);
  });

  it("an untouched draft takes a newer stored copy whole, with nothing unsaved or to write", () => {
    const renamed = { ...stored, name: "Evening Service", autoStart: true };
    const draft = followStored(draftOf(stored), renamed);
    expect(draft).toEqual({ base: renamed, fields: renamed });
    expect(hasUnsavedEdits(draft)).toBe(false);
    expect(draftChanges(draft)).toEqual({});
  });

  it("keeps the same draft while the stored fields stay as they were", () => {
    const draft = editDraft(draftOf(stored), { date: "2026-03-15" });
    expect(followStored(draft, { ...stored })).toBe(draft);
  });

  // Each case: the operator's edit, the newer stored copy, what the builder then shows, and
  // what saving writes.
  it.each([
    {
      what: "an edited date stays beside a rename from elsewhere",
      edit: { date: "2026-03-15" },
      newer: { name: "Evening Service" },
      shows: { ...stored, name: "Evening Service", date: "2026-03-15" },
      writes: { date: "2026-03-15" },
    },
    {
      what: "an edited name stays over a rename from elsewhere",
      edit: { name: "Morning Prayer" },
      newer: { name: "Evening Service", startTime: "18:30" },
      shows: { ...stored, name: "Morning Prayer", startTime: "18:30" },
      writes: { name: "Morning Prayer" },
    },
    {
      what: "an edit that the stored copy now holds too is no longer unsaved",
      edit: { autoStop: true, startTime: "11:00" },
      newer: { autoStop: true },
      shows: { ...stored, autoStop: true, startTime: "11:00" },
      writes: { startTime: "11:00" },
    },
  ])("$what", ({ edit, newer, shows, writes }) => {
    const draft = followStored(editDraft(draftOf(stored), edit), { ...stored, ...newer });
    expect(draft.fields).toEqual(shows);
    expect(draft.base).toEqual({ ...stored, ...newer });
    expect(hasUnsavedEdits(draft)).toBe(true);
    expect(draftChanges(draft)).toEqual(writes);
  });

  it("an edit absorbed by the stored copy follows the next change from elsewhere", () => {
    const edited = editDraft(draftOf(stored), { name: "Evening Service" });
    const absorbed = followStored(edited, { ...stored, name: "Evening Service" });
    expect(hasUnsavedEdits(absorbed)).toBe(false);
    const again = followStored(absorbed, { ...stored, name: "Harvest Service" });
    expect(again.fields.name).toBe("Harvest Service");
  });

  it("an edit put back to the stored value counts as untouched", () => {
    const back = editDraft(editDraft(draftOf(stored), { date: "2026-04-01" }), {
      date: stored.date,
    });
    expect(hasUnsavedEdits(back)).toBe(false);
    expect(followStored(back, { ...stored, date: "2026-05-01" }).fields.date).toBe("2026-05-01");
  });

  it.each([
    ["trims the name it writes", "  Evening Service ", { name: "Evening Service" }],
    ["writes the default name for a blank one", "   ", { name: "Untitled Programme" }],
    ["writes nothing when only blanks around the stored name differ", " Sunday Service ", {}],
  ])("%s", (_, name, writes) => {
    const draft = editDraft(draftOf(stored), { name });
    expect(hasUnsavedEdits(draft)).toBe(true);
    expect(draftChanges(draft)).toEqual(writes);
  });
});
