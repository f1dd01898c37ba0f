// Two computers of one workspace keeping their shared programmes alike through the real
// account service, with a throw-away PostgreSQL of the test's own. Each computer has its own
// storage, clock, network and session.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import {
  accountsPublicKey,
  runSql,
  sharedWorkspace,
  startServices,
  type OwnServices,
  type TestAccount,
} from "../../../e2e/lib/accountServices.mjs";
import type { WorkspaceRole } from "../lib/workspaceRoles";
import { handTimers, pageTimers, syncDevice } from "../test/syncDevice";
import type { SyncTimers } from "./programmeSyncEngine";
import type { AccountSession } from "./accountSession";
import { createAccountService } from "./accountService";

let services: OwnServices;

beforeAll(async () => {
  services = await startServices();
}, 240_000);
afterAll(() => services?.stop(), 120_000);

type Failure = "refused" | "unanswered";

// This computer's network: every call recorded, and the next call of a method made to fail.
function network() {
  const net = {
    calls: [] as { method: string; body: string }[],
    failing: new Map<string, Failure>(),
    failNext(method: string, how: Failure) {
      net.failing.set(method, how);
    },
    methods: () => net.calls.map((call) => call.method),
    async fetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
      const method = init?.method ?? "GET";
      net.calls.push({ method, body: typeof init?.body === "string" ? init.body : "" });
      const failure = net.failing.get(method);
      net.failing.delete(method);
      if (failure === "unanswered") throw new TypeError("Failed to fetch");
      if (failure === "refused") return new Response('{"message":"down"}', { status: 503 });
      return globalThis.fetch(input, init);
    },
  };
  return net;
}

function sessionOf(account: TestAccount, workspaceId: string, role: WorkspaceRole) {
  const session: AccountSession = {
    accessToken: account.accessToken,
    refreshToken: account.refreshToken,
    expiresAt: Date.now() + 3_600_000,
    email: account.email,
    organisationName: "Grace Church",
    userId: account.userId,
    organisationId: workspaceId,
    role,
  };
  return session;
}

function computer(
  account: TestAccount,
  workspaceId: string,
  role: WorkspaceRole,
  timers: SyncTimers,
) {
  const net = network();
  const service = createAccountService({
    fetch: net.fetch,
    config: { serviceUrl: services.accounts, publicKey: accountsPublicKey() },
  });
  const device = syncDevice({ service, session: sessionOf(account, workspaceId, role), timers });
  // Held from the start, so removals are queued; with the test's own timers it runs only when
  // the test runs it.
  if (timers === handTimers) device.sync.start();
  return Object.assign(device, { net });
}

// A, the owner of a fresh workspace, and B with the given role in it. Their syncs run when the
// test runs them, unless A is given the page's timers.
async function workspace(roleOfB: WorkspaceRole = "planner", timersOfA = handTimers) {
  const { workspaceId: id, owner, member: other } = await sharedWorkspace(services, roleOfB);
  const a = computer(owner, id, "owner", timersOfA);
  const b = computer(other, id, roleOfB, handTimers);
  // Syncs the computers in the order given.
  const sync = async (...order: (typeof a)[]) => {
    for (const device of order) await device.sync.runNow();
  };
  const shared = (name: string, on = a) =>
    on.actions.create({
      name,
      syncOrganisationId: id,
      items: [
        { title: "Welcome", durationSeconds: 300 },
        { title: "Sermon", durationSeconds: 1_800, notes: "Luke 15", pacePolicy: "protected" },
      ],
    });
  return { id, a, b, sync, shared };
}

const nameOn = (device: ReturnType<typeof computer>, id: string) =>
  device.store.getProgramme(id)?.name;

describe("two computers of one workspace", () => {
  it("create on A reaches B, B's edit reaches A, A's delete removes it on B for good", async () => {
    const { id: workspaceId, a, b, sync, shared } = await workspace();
    const made = shared("Sunday Service");
    await sync(a, b);
    expect(b.store.getProgrammes()).toEqual([made]);

    b.actions.update(made.id, { name: "Sunday Worship", autoStart: true });
    b.actions.addItem(made.id, { title: "Benediction", durationSeconds: 120 });
    await sync(b, a);
    expect(a.store.getProgramme(made.id)).toEqual(b.store.getProgramme(made.id));
    expect(a.store.getProgramme(made.id)!.items.map((item) => item.title)).toEqual([
      "Welcome",
      "Sermon",
      "Benediction",
    ]);

    a.remove(made.id);
    await sync(a, b, b, a);
    expect(a.deletions()).toEqual([]);
    expect([a.store.getProgrammes(), b.store.getProgrammes()]).toEqual([[], []]);
    const rows = await runSql(
      services,
      `select deleted_at is not null from app.programmes where organisation_id = :'w'::uuid`,
      { w: workspaceId },
    );
    expect(rows).toEqual([["t"]]);
  });

  it.each([["A first"], ["B first"]])("the later change wins on both, %s", async (order) => {
    const { a, b, sync, shared } = await workspace();
    const made = shared("Evening Prayer");
    await sync(a, b);
    b.actions.update(made.id, { name: "Edited on B" });
    a.clockOffsetMs = 5_000;
    a.actions.update(made.id, { name: "Edited on A, later" });
    await (order === "A first" ? sync(a, b, a) : sync(b, a, b));
    expect([nameOn(a, made.id), nameOn(b, made.id)]).toEqual([
      "Edited on A, later",
      "Edited on A, later",
    ]);
  });

  it("keeps A's create, edit and delete made offline and brings them to B once online", async () => {
    const { a, b, sync, shared } = await workspace("planner", pageTimers);
    const edited = shared("Choir Practice");
    const deleted = shared("Cancelled Rehearsal");
    await sync(a, b);
    a.net.calls.length = 0;
    const stop = Object.assign(a, { online: false }).sync.start();
    try {
      const created = shared("Youth Night");
      a.actions.update(edited.id, { name: "Choir Practice (moved)" });
      a.remove(deleted.id);
      await a.sync.runNow();
      expect(a.net.calls).toEqual([]);
      expect(a.deletions()).toEqual([
        { clientId: deleted.id, organisationId: edited.syncOrganisationId },
      ]);

      a.online = true;
      a.events.dispatchEvent(new Event("online"));
      await vi.waitFor(() => expect(a.net.methods()).toEqual(["PATCH", "GET", "POST"]), {
        timeout: 15_000,
      });
      await a.sync.runNow();
      await sync(b);
      expect(b.names().sort()).toEqual(["Choir Practice (moved)", "Youth Night"]);
      expect(b.store.getProgramme(created.id)).toEqual(a.store.getProgramme(created.id));
      expect(a.deletions()).toEqual([]);
    } finally {
      stop();
    }
  });

  it.each([["refused"], ["unanswered"]] as const)(
    "sends again next run what a %s upload did not deliver",
    async (how) => {
      const { a, b, sync, shared } = await workspace();
      a.net.failNext("POST", how);
      const made = shared("Harvest Festival");
      await sync(a, b);
      expect(a.net.methods()).toEqual(["GET", "POST"]);
      expect(b.store.getProgrammes()).toEqual([]);
      await sync(a, b);
      expect(a.net.methods()).toEqual(["GET", "POST", "GET", "POST"]);
      expect(b.store.getProgrammes()).toEqual([made]);
    },
  );

  it("keeps a programme gone while its deletion fails, and deletes it once sent", async () => {
    const { a, b, sync, shared } = await workspace();
    const made = shared("Carol Service");
    const kept = shared("Watchnight");
    await sync(a, b);
    a.remove(made.id);
    a.actions.update(kept.id, { name: "Watchnight (late)" });
    a.net.calls.length = 0;
    a.net.failNext("PATCH", "refused");
    await sync(a, b);
    expect(a.net.methods()).toEqual(["PATCH", "GET", "POST"]);
    expect(a.net.calls[2]!.body).not.toContain(made.id);
    expect(a.names()).toEqual(["Watchnight (late)"]);
    expect(a.deletions()).toHaveLength(1);
    expect(b.names().sort()).toEqual(["Carol Service", "Watchnight (late)"]);

    await sync(a, b);
    expect(a.deletions()).toEqual([]);
    expect([a.names(), b.names()]).toEqual([["Watchnight (late)"], ["Watchnight (late)"]]);
  });

  it("gives a viewer every programme and never uploads from it", async () => {
    const { a, b: viewer, sync, shared } = await workspace("viewer");
    const first = shared("Morning Service");
    const second = shared("Evening Service");
    await sync(a);
    const own = viewer.actions.create({
      name: "Viewer's draft",
      syncOrganisationId: a.session!.organisationId,
    });
    await sync(viewer, a, viewer);
    expect(viewer.store.getProgrammes()[0]).toEqual(own);
    expect(viewer.names().sort()).toEqual(["Evening Service", "Morning Service", "Viewer's draft"]);
    expect(viewer.store.getProgramme(first.id)).toEqual(first);
    expect(a.store.getProgrammes()).toEqual([second, first]);
    expect(new Set(viewer.net.methods())).toEqual(new Set(["GET"]));
  });

  it("keeps an edit made on a computer whose clock is ten minutes behind", async () => {
    const { a, b, sync, shared } = await workspace();
    a.clockOffsetMs = -600_000;
    const made = shared("Midweek Meeting", b);
    await sync(b, a);
    b.actions.update(made.id, { name: "Midweek Meeting (B's last change)" });
    await sync(b, a);
    expect(nameOn(a, made.id)).toBe("Midweek Meeting (B's last change)");
    a.actions.update(made.id, { name: "Midweek Meeting (A's edit)" });
    await sync(a, b, a);
    expect([nameOn(a, made.id), nameOn(b, made.id)]).toEqual([
      "Midweek Meeting (A's edit)",
      "Midweek Meeting (A's edit)",
    ]);
  });
});
