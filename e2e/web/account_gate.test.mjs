// The account gate in a plain browser against the local account service: signing up through
// the dialog, working as a guest, a session refreshed once while a display page is open, and a
// revoked session found at start.
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";

import { readyProgramme } from "../lib/readyProgramme.mjs";
import {
  countRotatedRefreshTokens,
  memberships,
  revokeSessions,
  sharedServices,
  signUpAccount,
  uniqueEmail,
} from "../lib/accountServices.mjs";
import {
  ACCOUNT_SESSION_KEY,
  PROGRAMMES_KEY,
  collaborationEntry,
  guestFlag,
  openAccountDialog,
  storedSession,
  pageSettles,
  sessionOf,
  storedValue,
  submitAccountForm,
  waitForCollaborationEntry,
  waitForListedProgrammes,
} from "./accountPages.mjs";
import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 900 });
const PASSWORD = "a long enough password";
const HOUR = 3_600_000;

// One programme of this computer and one synced to the account's workspace.
const programmesOf = (account) =>
  JSON.stringify([
    { ...readyProgramme("prg-e2e-local", [["Welcome", 60]]), name: "Rehearsal" },
    {
      ...readyProgramme("prg-e2e-shared", [["Welcome", 60]]),
      name: "Shared Service",
      syncOrganisationId: account.organisationId,
    },
  ]);

const storageOf = (session, programmes) => ({
  [ACCOUNT_SESSION_KEY]: JSON.stringify(session),
  [PROGRAMMES_KEY]: programmes,
});

const isServiceCall = (accountsUrl) => (request) => request.url().startsWith(`${accountsUrl}/`);
const servicePath = (request) => {
  const url = new URL(request.url());
  return url.pathname + url.search;
};

describe("the account gate in the browser", () => {
  let services;

  before(() => {
    services = sharedServices();
  });

  it("signing up through the dialog opens Collaboration", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl, "/");
      await waitForCollaborationEntry(page, "Sign in to use Collaboration");
      const dialog = await openAccountDialog(page);
      // Without a stored session the dialog starts on "Sign up".
      const signUpTab = dialog.getByRole("tab", { name: "Sign up" });
      assert.equal(await signUpTab.getAttribute("aria-selected"), "true");

      const email = uniqueEmail("sign-up");
      await submitAccountForm(dialog, {
        tab: "Sign up",
        email: ` ${email.toUpperCase()} `,
        password: PASSWORD,
        consent: true,
      });
      await dialog.waitFor({ state: "detached", timeout: 15_000 });
      await waitForCollaborationEntry(page, "open");

      const [workspace] = await memberships(services, email);
      const session = await storedSession(page);
      assert.equal(session.email, email);
      assert.equal(session.organisationName, "My workspace");
      assert.equal(session.organisationId, workspace.organisationId);
      assert.equal(session.role, "owner");
      assert.equal(await guestFlag(page), null);

      await page
        .getByRole("navigation", { name: "Main" })
        .getByRole("link", { name: "Collaboration" })
        .click();
      // The page itself, not the lock in its place.
      await page
        .getByRole("heading", { name: "Collaboration", level: 1 })
        .waitFor({ timeout: 10_000 });
      assert.equal(new URL(page.url()).pathname, "/collaboration");
      assert.equal(
        await page.getByRole("heading", { name: "Sign in to use this feature" }).count(),
        0,
      );
    });
  });

  it('"Continue without an account" locks Collaboration and hides the workspace\'s programmes', async () => {
    const account = await signUpAccount(services);
    // The name differs from the workspace's, so the check of the session shows when it ended.
    const session = sessionOf(account, { expiresAt: Date.now() + HOUR, organisationName: "Old" });
    const programmes = programmesOf(account);
    await web.withContext(
      async (context) => {
        // The check of the stored session is held until the window has chosen to be a guest:
        // its answer, arriving after the choice, must not sign the window in.
        let release;
        const held = new Promise((resolve) => (release = resolve));
        await context.route(
          (url) => url.pathname === "/auth/v1/user",
          async (route) => {
            await held;
            await route.continue();
          },
        );
        const page = await openShellPage(context, web.baseUrl, "/programmes");
        await waitForCollaborationEntry(page, "Return to your account to use Collaboration");
        const dialog = await openAccountDialog(page);
        // With a stored session the dialog starts on "Sign in".
        const signInTab = dialog.getByRole("tab", { name: "Sign in" });
        assert.equal(await signInTab.getAttribute("aria-selected"), "true");
        await dialog.getByRole("button", { name: "Continue without an account" }).click();
        await dialog.waitFor({ state: "detached", timeout: 5_000 });
        assert.equal(await guestFlag(page), "true");

        release();
        await waitFor(
          async () => (await storedSession(page))?.organisationName === "My workspace",
          {
            what: "the held check of the session to end",
          },
        );
        await pageSettles(page);
        assert.equal(await collaborationEntry(page), "Return to your account to use Collaboration");
        await waitForListedProgrammes(page, ["Rehearsal"]);

        await page.goto(`${web.baseUrl}/collaboration`);
        await page.getByRole("heading", { name: "Return to your account" }).waitFor({
          timeout: 10_000,
        });
        assert.equal(await guestFlag(page), "true");
        assert.equal((await storedSession(page)).email, account.email);
      },
      { localStorage: storageOf(session, programmes) },
    );
  });

  it("a main page and a display page near expiry: one refresh, nobody signed out", async () => {
    const account = await signUpAccount(services);
    const session = sessionOf(account, { expiresAt: Date.now() + 59_000 });
    await web.withContext(
      async (context) => {
        const calls = { main: [], display: [] };
        const display = await context.newPage();
        const main = await context.newPage();
        for (const [name, page] of [
          ["main", main],
          ["display", display],
        ]) {
          page.on("request", (request) => {
            if (isServiceCall(services.accounts)(request)) calls[name].push(servicePath(request));
          });
        }
        await Promise.all([display.goto(`${web.baseUrl}/display`), main.goto(`${web.baseUrl}/`)]);
        await main.getByRole("navigation", { name: "Main" }).waitFor({ timeout: 10_000 });
        // The main page opens Collaboration once its check of the session has ended.
        await waitForCollaborationEntry(main, "open");

        const refreshed = await storedSession(main);
        assert.notEqual(refreshed.refreshToken, account.refreshToken);
        assert.notEqual(refreshed.accessToken, account.accessToken);
        assert.ok(refreshed.expiresAt > Date.now() + 60_000, "the new tokens expire later");
        assert.deepEqual(await storedSession(display), refreshed);
        assert.equal(await countRotatedRefreshTokens(services, account.email), 1);
        assert.deepEqual(
          calls.main.filter((path) => path.includes("grant_type=refresh_token")),
          ["/auth/v1/token?grant_type=refresh_token"],
        );
        assert.deepEqual(calls.display, []);

        // Another main page checks the new tokens with the service and stays signed in.
        const again = await openShellPage(context, web.baseUrl, "/");
        await waitForCollaborationEntry(again, "open");
        assert.equal((await storedSession(again)).refreshToken, refreshed.refreshToken);
        assert.equal(await countRotatedRefreshTokens(services, account.email), 1);
        assert.deepEqual(calls.display, []);
      },
      { localStorage: { [ACCOUNT_SESSION_KEY]: JSON.stringify(session) } },
    );
  });

  for (const [what, expiresInMs] of [
    ["its check with the service is refused", HOUR],
    ["its refresh near expiry is refused", 59_000],
  ]) {
    it(`a revoked session at start signs the window out: ${what}`, async () => {
      const account = await signUpAccount(services);
      await revokeSessions(services, account.email);
      const session = sessionOf(account, { expiresAt: Date.now() + expiresInMs });
      const programmes = programmesOf(account);
      await web.withContext(
        async (context) => {
          const page = await openShellPage(context, web.baseUrl, "/");
          await waitForCollaborationEntry(page, "Sign in to use Collaboration");
          assert.equal(await storedValue(page, ACCOUNT_SESSION_KEY), null);
          assert.equal(await storedValue(page, PROGRAMMES_KEY), programmes);
          assert.equal(await guestFlag(page), null);
        },
        { localStorage: storageOf(session, programmes) },
      );
    });
  }
});
