// The settings page's account and invitations sections in a plain browser against the local
// account service: renaming the workspace, switching between two, pausing the cloud, signing
// out, and accepting an invitation.
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";

import {
  addMembership,
  createWorkspace,
  inviteThroughService,
  memberships,
  refreshStatus,
  sharedServices,
  signUpAccount,
  userCallStatus,
} from "../lib/accountServices.mjs";
import { readyProgramme } from "../lib/readyProgramme.mjs";
import {
  ACCOUNT_SESSION_KEY,
  PROGRAMMES_KEY,
  sessionOf,
  storedSession,
  storedValue,
} from "./accountPages.mjs";
import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 900 });
const HOUR = 3_600_000;
const SIGN_OUT_QUESTION =
  "Sign out of this account? Programmes and other data stored on this device will be kept.";

const storageOf = (session, extra = {}) => ({
  [ACCOUNT_SESSION_KEY]: JSON.stringify(session),
  ...extra,
});

const accountSection = (page) => page.getByRole("region", { name: "Koravent account" });
const invitationsSection = (page) => page.getByRole("region", { name: "Invitations" });

// The settings page once the window's check of the session has signed it in.
async function openSignedInSettings(context) {
  const page = await openShellPage(context, web.baseUrl, "/settings");
  await accountSection(page).getByText("Signed in", { exact: true }).waitFor({ timeout: 15_000 });
  return page;
}

// Waits for the section to show this text exactly.
const showsText = (section, text) =>
  section.getByText(text, { exact: true }).waitFor({ timeout: 15_000 });

describe("the settings page's account sections", () => {
  let services;
  before(() => {
    services = sharedServices();
  });

  it("an owner renames the workspace, then signs out and keeps the programmes", async () => {
    const owner = await signUpAccount(services);
    const programmes = JSON.stringify([readyProgramme("prg-e2e-kept", [["Welcome", 60]])]);
    await web.withContext(
      async (context) => {
        const page = await openSignedInSettings(context);
        const section = accountSection(page);
        await showsText(section, "owner");

        await section.getByRole("button", { name: "Rename workspace" }).click();
        const prompt = page.getByRole("dialog", { name: "Workspace name" });
        const field = prompt.getByLabel("Workspace name");
        assert.equal(await field.inputValue(), "My workspace");
        await field.fill("  Grace Church Media  ");
        await prompt.getByRole("button", { name: "Save" }).click();
        await showsText(section, "Grace Church Media");
        assert.deepEqual(await memberships(services, owner.email), [
          {
            organisationId: owner.organisationId,
            organisationName: "Grace Church Media",
            role: "owner",
          },
        ]);
        assert.equal((await storedSession(page)).organisationName, "Grace Church Media");

        // A name too short is refused before anything is asked of the service.
        await section.getByRole("button", { name: "Rename workspace" }).click();
        await prompt.getByLabel("Workspace name").fill("G");
        await prompt.getByRole("button", { name: "Save" }).click();
        await showsText(section, "Use between 2 and 120 characters.");

        await section.getByRole("button", { name: "Sign out" }).click();
        const question = page.getByRole("dialog", { name: SIGN_OUT_QUESTION });
        await question.getByRole("button", { name: "Sign out" }).click();
        await section
          .getByText(
            "All local tools are available without an account, including rooms, quiz and reports. Sign in for cloud sync, internet displays, collaboration and teams.",
            { exact: true },
          )
          .waitFor({ timeout: 10_000 });
        assert.equal(
          await section.getByRole("button", { name: "Sign in", exact: true }).count(),
          1,
        );
        assert.equal(await storedValue(page, ACCOUNT_SESSION_KEY), null);
        assert.equal(await storedValue(page, PROGRAMMES_KEY), programmes);
        assert.equal(await invitationsSection(page).count(), 0);
        // The service has ended the session too: its tokens no longer work.
        await waitFor(async () => (await userCallStatus(services, owner.accessToken)) === 403, {
          timeoutMs: 15_000,
          what: "the service to refuse the signed-out access token",
        });
        assert.equal(await refreshStatus(services, owner.refreshToken), 400);
      },
      {
        localStorage: storageOf(sessionOf(owner, { expiresAt: Date.now() + HOUR }), {
          [PROGRAMMES_KEY]: programmes,
        }),
      },
    );
  });

  it("with two workspaces the picker switches and reloads; local tools only pauses the cloud", async () => {
    const account = await signUpAccount(services);
    const owner = await signUpAccount(services);
    const team = await createWorkspace(services, { ownerEmail: owner.email, name: "Grace Team" });
    await addMembership(services, { organisationId: team, email: account.email, role: "planner" });
    await web.withContext(
      async (context) => {
        const page = await openSignedInSettings(context);
        const section = accountSection(page);
        const picker = section.getByLabel("Active organisation");
        await picker.waitFor({ timeout: 15_000 });
        assert.deepEqual(await picker.locator("option").allTextContents(), [
          "My workspace — owner",
          "Grace Team — planner",
        ]);
        assert.equal(await picker.inputValue(), account.organisationId);

        await Promise.all([
          page.waitForEvent("load", { timeout: 30_000 }),
          picker.selectOption({ label: "Grace Team — planner" }),
        ]);
        await accountSection(page).getByText("Signed in", { exact: true }).waitFor({
          timeout: 15_000,
        });
        await showsText(section, "Grace Team");
        await showsText(section, "planner");
        assert.equal(await section.getByRole("button", { name: "Rename workspace" }).count(), 0);
        await waitFor(
          async () => (await picker.count()) === 1 && (await picker.inputValue()) === team,
          { what: "the picker to show the team workspace" },
        );
        const switched = await storedSession(page);
        assert.equal(switched.organisationId, team);
        assert.equal(switched.role, "planner");

        await section.getByRole("button", { name: "Use local tools only" }).click();
        await showsText(section, "Cloud paused");
        await showsText(section, "Cloud features are paused. All local tools remain available.");
        assert.equal(
          await section.getByRole("button", { name: "Sign in to reconnect" }).count(),
          1,
        );
        assert.equal(await section.getByRole("button", { name: "Sign out" }).count(), 0);
        assert.equal(await picker.count(), 0);
        assert.equal(await page.getByRole("region", { name: "Team access" }).count(), 0);
        assert.equal((await storedSession(page)).organisationId, team);
        assert.equal(await userCallStatus(services, account.accessToken), 200, "still live");
      },
      {
        localStorage: storageOf(sessionOf(account, { expiresAt: Date.now() + HOUR })),
      },
    );
  });

  it("an invitee, after a load without an answer, accepts an invitation and lands in its workspace", async () => {
    const owner = await signUpAccount(services);
    const team = await createWorkspace(services, { ownerEmail: owner.email, name: "Grace Team" });
    const invitee = await signUpAccount(services);
    const { expiresAt } = await inviteThroughService(
      services,
      { ...owner, organisationId: team },
      {
        email: invitee.email,
        role: "operator",
      },
    );
    await web.withContext(
      async (context) => {
        // The first load gets no answer at all: the section's own sentence, not the browser's.
        const listCall = (url) => url.pathname === "/rest/v1/rpc/list_my_pending_invitations";
        await context.route(listCall, (route) => route.abort("failed"));
        const page = await openSignedInSettings(context);
        const section = invitationsSection(page);
        await showsText(section, "Cloud access unavailable.");
        await context.unroute(listCall);
        await section.getByRole("button", { name: "Refresh access and invitations" }).click();
        const card = section.getByRole("listitem", { name: "Grace Team" });
        await card.waitFor({ timeout: 15_000 });
        assert.equal(await section.getByText("Cloud access unavailable.").count(), 0);
        const terms = await card.getByText(/^Invited as operator · expires /).textContent();
        const expires = await page.evaluate(
          (instant) => new Date(instant).toLocaleDateString(),
          expiresAt,
        );
        assert.equal(terms, `Invited as operator · expires ${expires}`);

        await Promise.all([
          page.waitForEvent("load", { timeout: 30_000 }),
          card.getByRole("button", { name: "Accept invitation" }).click(),
        ]);
        await showsText(section, "No pending invitations for your verified email.");
        await showsText(accountSection(page), "Grace Team");
        await showsText(accountSection(page), "operator");
        assert.equal((await storedSession(page)).organisationId, team);
        assert.equal(
          await section.getByRole("button", { name: "Refresh access and invitations" }).count(),
          1,
        );
      },
      {
        localStorage: storageOf(sessionOf(invitee, { expiresAt: Date.now() + HOUR })),
      },
    );
  });
});
