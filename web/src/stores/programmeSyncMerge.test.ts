// The programme sync's rules without a service: rows both ways, the merge, what is uploaded,
// and the deletion queue.
import { describe, expect, it } from "vitest";
import type { AccountSession } from "./accountSession";
import type { Programme } from "./programmeModel";
import { mergeProgrammes, programmesToUpload } from "./programmeSyncMerge";
import {
  queueWithDeletion,
  readDeletionQueue,
  SYNC_DELETIONS_KEY,
  type SyncDeletion,
} from "./programmeSyncQueue";
import { downloadedRows, programmeRow, type DownloadedRow } from "./programmeSyncRows";

const W = "5f0c2a52-0d1e-4c55-9a3e-1f6c2b7a9d10";
const OTHER = "9b1d7c44-2e6f-4a1b-8c3d-5e7f9a0b1c2d";
const USER = "0a6b8c2d-4e1f-4a3b-9c5d-7e9f1a2b3c4d";
let itemCount = 0;
const newItemId = () => `itm-new-${(itemCount += 1)}`;

function programme(id: string, updatedAt: number, fields: Partial<Programme> = {}): Programme {
  return {
    id,
    name: `Programme ${id}`,
    date: "2026-03-08",
    startTime: "10:30",
    autoStart: false,
    autoStop: true,
    status: "ready",
    createdAt: 1_000,
    updatedAt,
    syncOrganisationId: W,
    items: [
      {
        id: `itm-${id}`,
        programmeId: id,
        order: 0,
        title: "Welcome",
        durationSeconds: 300,
        notes: "",
        pacePolicy: "protected",
        proPresenterMacroId: "macro-1",
      },
    ],
    ...fields,
  };
}

const rowOf = (p: Programme, deleted = false): DownloadedRow => ({ programme: p, deleted });

describe("rows", () => {
  it("upload a programme with empty date and time as nulls, and read it back unchanged", () => {
    const draft = programme("prg-a", 2_000, { date: "", startTime: "", autoStop: false });
    const row = programmeRow(draft, W, USER);
    expect(row).toEqual({
      organisation_id: W,
      created_by: USER,
      client_id: "prg-a",
      name: "Programme prg-a",
      event_date: null,
      start_time: null,
      status: "ready",
      items: draft.items,
      auto_start: false,
      auto_stop: false,
      client_created_at: 1_000,
      client_updated_at: 2_000,
    });
    // The service answers with its own fields added and times of day with seconds.
    const answered = { ...row, deleted_at: null };
    expect(downloadedRows([answered], newItemId)).toEqual([rowOf(draft)]);
    const timed = { ...answered, event_date: "2026-03-08", start_time: "10:30:00" };
    expect(downloadedRows([timed], newItemId)[0]!.programme).toMatchObject({
      date: "2026-03-08",
      startTime: "10:30",
    });
  });

  it("shape what another device wrote badly, and leave out rows without an id", () => {
    const rows = downloadedRows(
      [
        { client_id: 7, name: "No id" },
        null,
        { name: "Missing id", organisation_id: W },
        {
          client_id: "prg-odd",
          organisation_id: W,
          name: 42,
          status: "archived",
          items: { title: "not a list" },
          auto_start: "yes",
          client_created_at: "1500",
          client_updated_at: "oops",
          deleted_at: "2026-03-08T10:00:00Z",
        },
        {
          client_id: "prg-items",
          organisation_id: W,
          name: "Items",
          status: "draft",
          items: ["junk", { title: "Prayer", durationSeconds: -4 }],
          client_created_at: 1,
          client_updated_at: 2,
          deleted_at: null,
        },
      ],
      newItemId,
    );
    expect(rows.map((row) => [row.programme.id, row.deleted])).toEqual([
      ["prg-odd", true],
      ["prg-items", false],
    ]);
    expect(rows[0]!.programme).toEqual({
      id: "prg-odd",
      name: "",
      date: "",
      startTime: "",
      autoStart: false,
      autoStop: false,
      status: "draft",
      createdAt: 1_500,
      updatedAt: 0,
      syncOrganisationId: W,
      items: [],
    });
    expect(rows[1]!.programme.items).toEqual([
      {
        id: expect.stringMatching(/^itm-new-/),
        programmeId: "prg-items",
        order: 0,
        title: "Prayer",
        durationSeconds: 0,
        notes: "",
        pacePolicy: "flexible",
      },
    ]);
  });
});

describe("merge and upload", () => {
  // Local version (its updatedAt or none), the row (its client_updated_at, "deleted" or none),
  // whether the deletion is queued here; then which version stays and whether it is sent.
  it.each([
    ["the row is newer", 1_000, 2_000, false, "row", false],
    ["the local copy is newer", 2_000, 1_000, false, "local", true],
    ["equal times", 2_000, 2_000, false, "local", false],
    ["the row is marked deleted", 3_000, "deleted", false, "none", false],
    ["no row yet", 1_000, "none", false, "local", true],
    ["a row only", "none", 1_000, false, "row", false],
    ["a deleted row only", "none", "deleted", false, "none", false],
    ["a row only, its deletion queued", "none", 5_000, true, "none", false],
    ["a local copy, its deletion queued", 5_000, 1_000, true, "local", false],
  ] as const)("%s", (_case, local, row, queued, kept, uploaded) => {
    const localCopy = programme("prg-x", typeof local === "number" ? local : 0, { name: "Here" });
    const rowCopy = programme("prg-x", typeof row === "number" ? row : 4_000, { name: "There" });
    const view = {
      workspaceId: W,
      rows: row === "none" ? [] : [rowOf(rowCopy, row === "deleted")],
      deletions: queued ? [{ clientId: "prg-x", organisationId: W }] : [],
    };
    const merged = mergeProgrammes(local === "none" ? [] : [localCopy], view);
    const expected = { local: [localCopy], row: [rowCopy], none: [] }[kept];
    expect(merged).toEqual(expected);
    expect(programmesToUpload(merged, view)).toEqual(uploaded ? [localCopy] : []);
  });

  it("keeps the local order, leaves other programmes alone and appends new rows in order", () => {
    const unsynced = programme("prg-local", 9_000, { syncOrganisationId: undefined });
    delete unsynced.syncOrganisationId;
    const elsewhere = programme("prg-elsewhere", 9_000, { syncOrganisationId: OTHER });
    const replaced = programme("prg-b", 1_000);
    const newer = programme("prg-b", 5_000, { name: "Edited elsewhere" });
    const view = {
      workspaceId: W,
      rows: [
        rowOf(programme("prg-new-1", 1)),
        rowOf(newer),
        rowOf(programme("prg-elsewhere", 99_000)),
        rowOf(programme("prg-new-2", 2)),
      ],
      // A deletion of another workspace holds nothing back here.
      deletions: [{ clientId: "prg-new-2", organisationId: OTHER }],
    };
    const merged = mergeProgrammes([unsynced, replaced, elsewhere], view);
    expect(merged.map((p) => [p.id, p.updatedAt])).toEqual([
      ["prg-local", 9_000],
      ["prg-b", 5_000],
      ["prg-elsewhere", 9_000],
      ["prg-new-1", 1],
      // The row of W that carries the id of another workspace's programme is W's own.
      ["prg-elsewhere", 99_000],
      ["prg-new-2", 2],
    ]);
    expect(programmesToUpload(merged, view)).toEqual([]);
  });
});

describe("the deletion queue", () => {
  const session = (role: AccountSession["role"], organisationId: string | null = W) =>
    ({
      accessToken: "a",
      refreshToken: "r",
      expiresAt: 0,
      email: "media@example.org",
      organisationName: "Grace Church",
      ...(organisationId === null ? {} : { organisationId }),
      ...(role === undefined ? {} : { role }),
    }) as AccountSession;
  const queued: SyncDeletion[] = [{ clientId: "prg-old", organisationId: W }];

  it.each([
    ["a planner of its workspace", session("planner"), W, "prg-x", "added"],
    ["an owner, already queued", session("owner"), W, "prg-old", "nothing"],
    ["an operator", session("operator"), W, "prg-x", "nothing"],
    ["a viewer", session("viewer"), W, "prg-x", "nothing"],
    ["an admin of another workspace", session("admin", OTHER), W, "prg-x", "nothing"],
    ["a session without a workspace", session("admin", null), W, "prg-x", "nothing"],
    ["no session", null, W, "prg-x", "nothing"],
    ["a programme kept on this computer", session("owner"), undefined, "prg-x", "nothing"],
  ] as const)("a removal by %s", (_case, who, syncOrganisationId, id, expected) => {
    const next = queueWithDeletion(queued, { id, syncOrganisationId }, who);
    expect(next).toEqual(
      expected === "added" ? [...queued, { clientId: id, organisationId: W }] : null,
    );
  });

  it.each([
    ["missing", undefined, []],
    ["unparsable", "[{", []],
    ["not a list", '{"clientId":"prg-a"}', []],
    [
      "a list with damaged entries",
      JSON.stringify([{ clientId: "prg-a", organisationId: W }, { clientId: 3 }, "prg-b"]),
      [{ clientId: "prg-a", organisationId: W }],
    ],
  ])("reads a stored queue that is %s", (_case, text, expected) => {
    const read = (key: string) => (key === SYNC_DELETIONS_KEY ? (text ?? null) : null);
    expect(readDeletionQueue({ read, write: () => true })).toEqual(expected);
  });
});
