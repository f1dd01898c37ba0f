// When the programme sync runs and what a run does around a service that answers, refuses or
// never answers, on fake timers against a scripted service.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pageTimers, syncDevice, type SyncDevice } from "../test/syncDevice";
import type { AccountSession } from "./accountSession";
import type { ServiceAnswer, ServiceRequest } from "./accountService";
import { SYNC_DELAYS } from "./programmeSyncEngine";
import { SYNC_DELETIONS_KEY } from "./programmeSyncQueue";
import { PROGRAMMES_STORAGE_KEY } from "./programmeEngine";

const W = "5f0c2a52-0d1e-4c55-9a3e-1f6c2b7a9d10";
const OTHER = "9b1d7c44-2e6f-4a1b-8c3d-5e7f9a0b1c2d";
const SESSION: AccountSession = {
  accessToken: "access",
  refreshToken: "refresh",
  expiresAt: 0,
  email: "media@example.org",
  organisationName: "Grace Church",
  userId: "0a6b8c2d-4e1f-4a3b-9c5d-7e9f1a2b3c4d",
  organisationId: W,
  role: "planner",
};

// A service that answers the download with `rows` (or `download`, when set) and everything
// else with success; the next download can be held until released.
function scriptedService() {
  const script = {
    calls: [] as ServiceRequest[],
    rows: [] as unknown[],
    download: null as ServiceAnswer | "no answer" | null,
    held: null as { reached: () => void; gate: Promise<void> } | null,
    holdDownload() {
      let reached!: () => void;
      let release!: () => void;
      const reachedPromise = new Promise<void>((resolve) => (reached = resolve));
      script.held = { reached, gate: new Promise<void>((resolve) => (release = resolve)) };
      return { reached: reachedPromise, release };
    },
    methods: () => script.calls.map((call) => call.method),
    async service(request: ServiceRequest): Promise<ServiceAnswer> {
      script.calls.push(request);
      if (request.method !== "GET") return { ok: true, status: 204, body: undefined };
      const held = script.held;
      script.held = null;
      if (held !== null) {
        held.reached();
        await held.gate;
      }
      if (script.download === "no answer") throw new Error("");
      return script.download ?? { ok: true, status: 200, body: script.rows };
    },
  };
  return script;
}

let script: ReturnType<typeof scriptedService>;
let device: SyncDevice;
let checks: ReturnType<typeof vi.fn<() => Promise<AccountSession | null>>>;

beforeEach(() => {
  vi.useFakeTimers();
  script = scriptedService();
  checks = vi.fn(async () => device.session);
  device = syncDevice({
    service: script.service,
    session: SESSION,
    timers: pageTimers,
    getValidSession: () => checks(),
  });
});
afterEach(() => vi.useRealTimers());

const runs = () => checks.mock.calls.length;
const settle = () => vi.advanceTimersByTimeAsync(0);

describe("when it runs", () => {
  // What happens, then the delay after which it brings the next run.
  it.each([
    ["a change of the programme store", () => device.actions.create({ name: "Vigil" }), 1_500],
    ["the window coming online", () => device.events.dispatchEvent(new Event("online")), 0],
    ["nothing: the minute passes", () => {}, SYNC_DELAYS.period],
    [
      "a shared programme removed",
      () => {
        const shared = device.actions.create({ name: "Vigil", syncOrganisationId: W });
        device.remove(shared.id);
      },
      1_500,
    ],
  ])("after %s", async (_case, trigger, delay) => {
    device.sync.start();
    await settle();
    expect(runs()).toBe(1);
    trigger();
    if (delay > 0) {
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(runs()).toBe(1);
    }
    // The minute's request is made from a timer: its own timer fires on the clock's next step.
    await vi.advanceTimersByTimeAsync(2);
    expect(runs()).toBe(2);
  });

  it("joins the run in progress when the shell is mounted again, and never overlaps", async () => {
    const held = script.holdDownload();
    const stop = device.sync.start();
    await settle();
    await held.reached;
    stop();
    const stopAgain = device.sync.start();
    await settle();
    device.actions.create({ name: "Vigil" });
    await vi.advanceTimersByTimeAsync(SYNC_DELAYS.change);
    expect(runs()).toBe(1);
    held.release();
    await settle();
    expect(script.methods()).toEqual(["GET"]);
    stopAgain();
    await vi.advanceTimersByTimeAsync(SYNC_DELAYS.period * 2);
    expect(runs()).toBe(1);
  });

  it.each([
    ["offline", (d: SyncDevice) => (d.online = false)],
    ["a guest", (d: SyncDevice) => (d.guest = true)],
  ])("sends no request while %s", async (_case, set) => {
    set(device);
    device.actions.create({ name: "Vigil", syncOrganisationId: W });
    device.sync.start();
    await vi.advanceTimersByTimeAsync(SYNC_DELAYS.period * 2);
    expect(runs()).toBe(0);
    expect(script.calls).toEqual([]);
  });
});

describe("a run", () => {
  it("sends the requests of the table with the session's token", async () => {
    const shared = device.actions.create({ name: "Vigil", syncOrganisationId: W });
    device.actions.create({ name: "Kept here" });
    device.storage.write(
      SYNC_DELETIONS_KEY,
      JSON.stringify([
        { clientId: "prg-gone", organisationId: W },
        { clientId: "prg-other", organisationId: OTHER },
      ]),
    );
    await device.sync.runNow();
    const [patch, get, post] = script.calls;
    expect(script.methods()).toEqual(["PATCH", "GET", "POST"]);
    for (const call of script.calls) {
      expect(call.accessToken).toBe("access");
      expect(call.path).toBe("/rest/v1/programmes");
      expect(call.headers).toMatchObject({ "content-type": "application/json" });
    }
    expect(patch).toMatchObject({
      query: { organisation_id: `eq.${W}`, client_id: "eq.prg-gone" },
      body: { deleted_at: expect.stringMatching(/^\d{4}-\d\d-\d\dT[\d:.]+Z$/) },
    });
    expect(get!.query).toEqual({
      select:
        "client_id,organisation_id,name,event_date,start_time,status,items,auto_start," +
        "auto_stop,client_created_at,client_updated_at,deleted_at",
      organisation_id: `eq.${W}`,
    });
    expect(post).toMatchObject({
      query: { on_conflict: "organisation_id,client_id" },
      headers: { prefer: "resolution=merge-duplicates,return=minimal" },
      body: [{ client_id: shared.id, organisation_id: W, created_by: SESSION.userId }],
    });
    expect(device.deletions()).toEqual([{ clientId: "prg-other", organisationId: OTHER }]);
  });

  it("discards a download that arrives after the workspace was switched", async () => {
    const before = device.actions.create({ name: "Vigil", syncOrganisationId: W });
    script.rows = [{ client_id: "prg-new", organisation_id: W, name: "New", items: [] }];
    const held = script.holdDownload();
    const run = device.sync.runNow();
    await held.reached;
    device.session = { ...SESSION, organisationId: OTHER };
    held.release();
    await run;
    expect(device.store.getProgrammes()).toEqual([before]);
    expect(script.methods()).toEqual(["GET"]);
  });

  // Whatever fails, nothing local changes: programmes, queue and session stay.
  it.each([
    ["the session check cannot reach the service", "check", null],
    ["the download is refused by a server error", "download", { ok: false, status: 503 }],
    ["the download is refused as unauthorised", "download", { ok: false, status: 401 }],
    ["the download gets no answer", "download", "no answer"],
  ] as const)("changes nothing local when %s", async (_case, where, download) => {
    device.actions.create({ name: "Vigil", syncOrganisationId: W });
    device.storage.write(SYNC_DELETIONS_KEY, '[{"clientId":"prg-old","organisationId":"x"}]');
    if (where === "check") checks.mockRejectedValueOnce(new Error(""));
    if (download !== null) {
      script.download = download === "no answer" ? download : { ...download, body: {} };
    }
    script.rows = [{ client_id: "prg-new", organisation_id: W, name: "New", items: [] }];
    const stored = new Map(device.storage.values);
    await device.sync.runNow();
    expect(device.storage.values).toEqual(stored);
    expect(device.storage.values.get(PROGRAMMES_STORAGE_KEY)).toContain("Vigil");
    expect(device.session).toEqual(SESSION);
    expect(script.methods()).not.toContain("POST");
  });
});
