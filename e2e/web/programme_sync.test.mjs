// Two browsers signed in to one workspace: a draft made from the New Programme menu on one
// appears in the other's list, and a delete made while offline reaches the other once online;
// a builder open on one follows a rename made on the other and never puts the old name back.
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";

import { runSql, sharedServices, sharedWorkspace } from "../lib/accountServices.mjs";
import { waitForSync } from "../lib/programmeSync.mjs";
import { readyProgramme } from "../lib/readyProgramme.mjs";
import {
  ACCOUNT_SESSION_KEY,
  listsProgrammes,
  PROGRAMMES_KEY,
  pageSettles,
  sessionOf,
  storedValue,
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

// The workspace's row of a programme as the builder's fields and its change time, or undefined.
async function serviceRow(services, workspaceId, clientId) {
  const rows = await runSql(
    services,
    `select name, coalesce(event_date::text, ''), client_updated_at::text from app.programmes
     where organisation_id = :'w'::uuid and client_id = :'c'`,
    { w: workspaceId, c: clientId },
  );
  if (rows.length === 0) return undefined;
  const [name, eventDate, updatedAt] = rows[0];
  return { name, eventDate, updatedAt };
}

// The session of an account working in the workspace with that role.
const storageOf = (account, workspaceId, role) => ({
  [ACCOUNT_SESSION_KEY]: JSON.stringify({
    ...sessionOf(account, { expiresAt: Date.now() + 3_600_000 }),
    organisationId: workspaceId,
    role,
  }),
});

// The local date `days` from today, as the date field writes it.
function futureDate(days) {
  const date = new Date();
  date.setDate(date.getDate() + days);
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// Asks the page's window for a sync run, as its coming back online does: for waitForSync's
// askRun, so that a wait for what a run carries asks for that run.
const syncRunOf = (page) => async () => {
  await page.evaluate(() => window.dispatchEvent(new Event("online")));
};

const builderOf = (page) => ({
  name: page.getByLabel("Programme name"),
  date: page.locator("#programme-date"),
  save: page.getByRole("button", { name: "Save Programme" }),
  unsaved: page.getByText("Unsaved changes", { exact: true }),
});

async function renameAndSave(builder, name) {
  await builder.name.fill(name);
  await builder.save.click();
  await builder.unsaved.waitFor({ state: "detached" });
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
            // The draft may be made while A's first run is on its way; a run asked for after
            // that one carries it.
            await waitForSync(
              async () => (await rowState(services, workspaceId, id)) === "live",
              "the draft's row on the service",
              { askRun: syncRunOf(pageA) },
            );

            const pageB = await openDrafts(contextB);
            await waitForSync(
              () => listsProgrammes(pageB, ["Untitled Programme"]),
              "the draft in B's list",
              { askRun: syncRunOf(pageB) },
            );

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
              { askRun: syncRunOf(pageA) },
            );
            assert.equal(await rowState(services, workspaceId, id), "deleted");
            // B's next run (here the one a page opening starts) removes it.
            await pageB.reload();
            await pageB.getByRole("tab", { name: "Drafts" }).click();
            await waitForSync(() => listsProgrammes(pageB, []), "the draft gone from B's list", {
              askRun: syncRunOf(pageB),
            });
          },
          { localStorage: storageOf(planner, workspaceId, "planner") },
        );
      },
      { localStorage: storageOf(owner, workspaceId, "owner") },
    );
  });

  it("an open builder follows a rename from the other browser and saves only its own edits", async () => {
    const { workspaceId, owner, member: planner } = await sharedWorkspace(services, "planner");
    const id = "prg-e2e-builder";
    const programme = {
      ...readyProgramme(id, [["Welcome", 300]]),
      status: "draft",
      date: futureDate(7),
      startTime: "10:00",
      createdAt: Date.now(),
      updatedAt: Date.now(),
      syncOrganisationId: workspaceId,
    };
    const laterDate = futureDate(14);

    await web.withContext(
      async (contextA) => {
        await web.withContext(
          async (contextB) => {
            // A's first run uploads the programme, B's first run brings it.
            const pageA = await openShellPage(contextA, web.baseUrl, `/programmes/${id}`);
            const builderA = builderOf(pageA);
            await waitForSync(
              async () => (await serviceRow(services, workspaceId, id))?.name === "Sunday Service",
              "the programme's row on the service",
              { askRun: syncRunOf(pageA) },
            );
            const pageB = await openShellPage(contextB, web.baseUrl, `/programmes/${id}`);
            const builderB = builderOf(pageB);
            await waitForSync(
              async () => (await builderB.name.count()) === 1,
              "the programme in B's builder",
              { askRun: syncRunOf(pageB) },
            );

            // B renames and saves; once the name is on the service, A's next run brings it.
            const renameOnB = async (name) => {
              await renameAndSave(builderB, name);
              await waitForSync(
                async () => (await serviceRow(services, workspaceId, id))?.name === name,
                `B's name "${name}" on the service`,
                { askRun: syncRunOf(pageB) },
              );
              await waitForSync(
                async () => (await builderA.name.inputValue()) === name,
                `B's name "${name}" in A's builder`,
                { askRun: syncRunOf(pageA) },
              );
            };

            // A, untouched, takes the name without calling it its own change.
            await renameOnB("Evening Service");
            assert.equal(await builderA.unsaved.count(), 0);

            // Save on the untouched builder writes nothing, here or on the service.
            const storedA = await storedValue(pageA, PROGRAMMES_KEY);
            const rowBefore = await serviceRow(services, workspaceId, id);
            await builderA.save.click();
            await pageA.getByText("Saved", { exact: true }).waitFor();
            await pageSettles(pageA);
            assert.equal(await storedValue(pageA, PROGRAMMES_KEY), storedA);
            assert.deepEqual(await serviceRow(services, workspaceId, id), rowBefore);

            // A edits the date while B renames again: A shows B's name beside its own date,
            // and saving it keeps both everywhere.
            await builderA.date.fill(laterDate);
            await builderA.unsaved.waitFor();
            await renameOnB("Harvest Service");
            assert.equal(await builderA.date.inputValue(), laterDate);
            assert.equal(await builderA.unsaved.count(), 1);

            await builderA.save.click();
            await builderA.unsaved.waitFor({ state: "detached" });
            await waitForSync(
              async () => {
                const row = await serviceRow(services, workspaceId, id);
                return row?.name === "Harvest Service" && row.eventDate === laterDate;
              },
              "A's date beside B's name on the service",
              { askRun: syncRunOf(pageA) },
            );
            await waitForSync(
              async () => (await builderB.date.inputValue()) === laterDate,
              "A's date in B's builder",
              { askRun: syncRunOf(pageB) },
            );
            assert.equal(await builderB.name.inputValue(), "Harvest Service");
            assert.equal(await builderB.unsaved.count(), 0);
          },
          { localStorage: storageOf(planner, workspaceId, "planner") },
        );
      },
      {
        localStorage: {
          ...storageOf(owner, workspaceId, "owner"),
          [PROGRAMMES_KEY]: JSON.stringify([programme]),
        },
      },
    );
  });
});
