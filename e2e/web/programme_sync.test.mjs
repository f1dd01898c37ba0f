// Two browsers signed in to one workspace: a draft made from the New Programme menu on one
// appears in the other's list, and a delete made while offline reaches the other once online.
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";

import { runSql, sharedServices, sharedWorkspace } from "../lib/accountServices.mjs";
import { SYNC_WAIT_MS, waitForSync } from "../lib/programmeSync.mjs";
import {
  ACCOUNT_SESSION_KEY,
  sessionOf,
  storedValue,
  waitForListedProgrammes,
} from "./accountPages.mjs";
import { openShellPage, usePreviewBrowser } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 900 });
const DELETIONS_KEY = "koravent.programmes.sync-deletions.v1";

// The workspace's row of a programme: "live", "deleted" or "none".
async function rowState(services, workspaceId, clientId) {
  const rows = await runSql(
    services,
    `select case when deleted_at is null then 'live' else 'deleted' end from app.programmes
     where organisation_id = :'w'::uuid and client_id = :'c'`,
    { w: workspaceId, c: clientId },
  );
  return rows[0]?.[0] ?? "none";
}

async function openDrafts(context) {
  const page = await openShellPage(context, web.baseUrl, "/programmes");
  await page.getByRole("tab", { name: "Drafts" }).click();
  return page;
}

describe("programmes shared by two browsers of one workspace", () => {
  let services;
  before(() => {
    services = sharedServices();
  });

  it("a draft from the menu reaches the other browser, and so does its offline delete", async () => {
    const { workspaceId, owner, member: planner } = await sharedWorkspace(services, "planner");
    const expiresAt = Date.now() + 3_600_000;
    const storageOf = (account, role) => ({
      [ACCOUNT_SESSION_KEY]: JSON.stringify({
        ...sessionOf(account, { expiresAt }),
        organisationId: workspaceId,
        role,
      }),
    });

    await web.withContext(
      async (contextA) => {
        await web.withContext(
          async (contextB) => {
            const pageA = await openShellPage(contextA, web.baseUrl, "/programmes");
            await pageA.getByRole("button", { name: "New Programme" }).click();
            const menu = pageA.getByRole("dialog", { name: "New Programme" });
            await menu.getByText("This draft will sync to your active workspace.").waitFor();
            await menu.getByRole("button", { name: "Start Blank" }).click();
            await pageA.waitForURL(/\/programmes\/prg-/);
            const id = new URL(pageA.url()).pathname.split("/")[2];
            // The draft may be made while A's first run is on its way; a later run carries it.
            await waitForSync(
              async () => (await rowState(services, workspaceId, id)) === "live",
              "the draft's row on the service",
            );

            const pageB = await openDrafts(contextB);
            await waitForListedProgrammes(pageB, ["Untitled Programme"], {
              timeoutMs: SYNC_WAIT_MS,
            });

            await contextA.setOffline(true);
            pageA.once("dialog", (dialog) => dialog.accept());
            await pageA.getByRole("button", { name: "Delete programme" }).click();
            await pageA.waitForURL(/\/programmes\/?$/);
            assert.equal(
              await storedValue(pageA, DELETIONS_KEY),
              JSON.stringify([{ clientId: id, organisationId: workspaceId }]),
            );
            assert.equal(await rowState(services, workspaceId, id), "live");

            // Back online, A asks for a run at once; should it join a run already past its
            // deletions, a later one sends it.
            await contextA.setOffline(false);
            await waitForSync(
              async () => (await storedValue(pageA, DELETIONS_KEY)) === "[]",
              "the offline delete to be sent",
            );
            assert.equal(await rowState(services, workspaceId, id), "deleted");
            // B's next run (here the one a page opening starts) removes it.
            await pageB.reload();
            await pageB.getByRole("tab", { name: "Drafts" }).click();
            await waitForListedProgrammes(pageB, [], { timeoutMs: SYNC_WAIT_MS });
          },
          { localStorage: storageOf(planner, "planner") },
        );
      },
      { localStorage: storageOf(owner, "owner") },
    );
  });
});
