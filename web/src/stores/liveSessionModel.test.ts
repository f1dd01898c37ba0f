import { describe, expect, it } from "vitest";
import { liveSession, sessionItem } from "../test/liveSession";
import { parseStoredSession, type LiveSession } from "./liveSessionModel";

const session = (): LiveSession =>
  liveSession(
    [
      sessionItem("lsi-1", { title: "Welcome", status: "current", actualStart: 1_000 }),
      sessionItem("lsi-2", { title: "Sermon", proPresenterMacroId: "sermon-macro" }),
    ],
    { scheduledStart: 0, updatedAt: 2_000 },
  );

// The stored text of the session with some fields of the session or of its first item changed.
function storedWith(fields: Record<string, unknown>, itemFields: Record<string, unknown> = {}) {
  const base = session();
  const [first, ...rest] = base.items;
  return JSON.stringify({ ...base, ...fields, items: [{ ...first, ...itemFields }, ...rest] });
}

describe("reading the stored session", () => {
  it("reads a session as it was written, items without a pace policy as flexible", () => {
    expect(parseStoredSession(JSON.stringify(session()))).toEqual(session());
    const older = parseStoredSession(storedWith({}, { pacePolicy: undefined }));
    expect(older?.items[0]!.pacePolicy).toBe("flexible");
  });

  it.each([
    ["a programme name that is a number", { programmeName: 42 }, {}],
    ["a programme name that is an object", { programmeName: { text: "Sunday" } }, {}],
    ["an item title that is an object", {}, { title: { text: "Welcome" } }],
    ["an item title that is null", {}, { title: null }],
    ["an item without an id", {}, { id: undefined }],
    ["a macro id that is a number", {}, { proPresenterMacroId: 5 }],
    ["a current item id that is a number", { currentItemId: 3 }, {}],
    ["an unknown session status", { status: "paused" }, {}],
    ["an unknown item status", {}, { status: "done" }],
    ["a start given as text", { actualStart: "10:00" }, {}],
    ["an item length that is null", {}, { plannedDuration: null }],
  ])("drops a session with %s whole", (_name, fields, itemFields) => {
    expect(parseStoredSession(storedWith(fields, itemFields))).toBeNull();
  });

  it.each([[null], [""], ["{broken"], ["[]"], ['"text"'], ['{"items":"none"}']])(
    "reads %j as no session",
    (text) => {
      expect(parseStoredSession(text)).toBeNull();
    },
  );
});
