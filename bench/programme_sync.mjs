// Cloud programme sync of 1,000 programmes of 10 items each between two computers of one
// workspace, on an own local account service: the first push from a computer that holds them
// all, the pull into a computer that holds none, and a run that finds nothing to change. The
// sync engine is the interface's own, loaded from its sources. Prints figures; never passes or
// fails.
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";
import { accountsPublicKey, sharedWorkspace, startServices } from "../e2e/lib/accountServices.mjs";
import { aimNote, fixed, median } from "./lib/stats.mjs";

const RUNS = 3;
const PROGRAMMES = 1_000;
const ITEMS = 10;

const webDir = fileURLToPath(new URL("../web/", import.meta.url));
const requireFromWeb = createRequire(path.join(webDir, "package.json"));
const vite = await import(pathToFileURL(requireFromWeb.resolve("vite")).href);

function programmes(workspaceId, now) {
  return Array.from({ length: PROGRAMMES }, (_, n) => {
    const id = `prg-bench-${n}`;
    return {
      id,
      name: `Service ${n}`,
      date: "2027-01-10",
      startTime: "10:30",
      autoStart: false,
      autoStop: false,
      status: "ready",
      createdAt: now,
      updatedAt: now + n,
      syncOrganisationId: workspaceId,
      items: Array.from({ length: ITEMS }, (_, order) => ({
        id: `itm-bench-${n}-${order}`,
        programmeId: id,
        order,
        title: `Item ${order + 1}`,
        durationSeconds: 300,
        notes: "Notes for the operator",
        pacePolicy: "flexible",
      })),
    };
  });
}

async function timed(work) {
  const started = performance.now();
  await work();
  return performance.now() - started;
}

const server = await vite.createServer({
  root: webDir,
  configFile: path.join(webDir, "vite.config.ts"),
  logLevel: "error",
  server: { middlewareMode: true, hmr: false, watch: null },
  appType: "custom",
});
const services = await startServices();
try {
  const { syncDevice } = await server.ssrLoadModule("/src/test/syncDevice.ts");
  const { createAccountService } = await server.ssrLoadModule("/src/stores/accountService.ts");
  const service = createAccountService({
    fetch: (input, init) => fetch(input, init),
    config: { serviceUrl: services.accounts, publicKey: accountsPublicKey() },
  });
  const device = (account, workspaceId, role) =>
    syncDevice({
      service,
      session: {
        accessToken: account.accessToken,
        refreshToken: account.refreshToken,
        expiresAt: Date.now() + 3_600_000,
        email: account.email,
        organisationName: "Bench",
        userId: account.userId,
        organisationId: workspaceId,
        role,
      },
    });

  const figures = { push: [], pull: [], idle: [] };
  for (let run = 0; run < RUNS; run += 1) {
    const { workspaceId, owner, member: planner } = await sharedWorkspace(services, "planner");
    const a = device(owner, workspaceId, "owner");
    const b = device(planner, workspaceId, "planner");
    a.store.replaceProgrammes(programmes(workspaceId, Date.now()));
    figures.push.push(await timed(() => a.sync.runNow()));
    figures.pull.push(await timed(() => b.sync.runNow()));
    if (b.store.getProgrammes().length !== PROGRAMMES)
      throw new Error("the pull missed programmes");
    figures.idle.push(await timed(() => b.sync.runNow()));
  }
  console.log(`${PROGRAMMES} programmes of ${ITEMS} items, median of ${RUNS} (ms) ${aimNote()}:`);
  console.log(`  first push from a computer holding them all  ${fixed(median(figures.push))}`);
  console.log(`  pull into an empty computer                   ${fixed(median(figures.pull))}`);
  console.log(`  a run with nothing to change                  ${fixed(median(figures.idle))}`);
} finally {
  await services.stop();
  await server.close();
}
