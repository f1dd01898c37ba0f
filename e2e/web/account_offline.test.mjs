// The browser with its account service gone: an own service stack, used to sign an account up
// and then stopped, so the interface built for its address finds nothing listening there.
// A stored session stays signed in with its workspace's programmes; attempts in the dialog show
// the fallback texts.
import assert from "node:assert/strict";
import { after, describe, it } from "node:test";

import { readyProgramme } from "../lib/readyProgramme.mjs";
import { signUpAccount, startServices, uniqueEmail } from "../lib/accountServices.mjs";
import {
  ACCOUNT_SESSION_KEY,
  PROGRAMMES_KEY,
  guestFlag,
  openAccountDialog,
  sessionOf,
  storedSession,
  submitAccountForm,
  waitForCollaborationEntry,
  waitForListedProgrammes,
} from "./accountPages.mjs";
import { openShellPage, usePreviewBrowser } from "./harness.mjs";

let services;
let account;

// The stack lives just long enough to sign the account up; the interface is built for its
// address.
async function stoppedServices() {
  services = await startServices();
  try {
    account = await signUpAccount(services);
  } finally {
    await services.stop();
  }
  return { KORAVENT_ACCOUNTS_URL: services.accounts };
}
after(() => services?.stop());

const web = usePreviewBrowser({ width: 1400, height: 900 }, { buildSettings: stoppedServices });

describe("the browser while the account service is stopped", () => {
  for (const [what, expiresInMs] of [
    ["its check cannot reach the service", 3_600_000],
    ["its refresh near expiry cannot reach the service", 59_000],
  ]) {
    it(`a stored session stays signed in with its workspace's programmes: ${what}`, async () => {
      const session = sessionOf(account, { expiresAt: Date.now() + expiresInMs });
      const programmes = [
        { ...readyProgramme("prg-e2e-local", [["Welcome", 60]]), name: "Rehearsal" },
        {
          ...readyProgramme("prg-e2e-shared", [["Welcome", 60]]),
          name: "Shared Service",
          syncOrganisationId: account.organisationId,
        },
      ];
      await web.withContext(
        async (context) => {
          const page = await openShellPage(context, web.baseUrl, "/programmes");
          await waitForCollaborationEntry(page, "open");
          await waitForListedProgrammes(page, ["Rehearsal", "Shared Service"]);
          assert.deepEqual(await storedSession(page), session);
        },
        {
          localStorage: {
            [ACCOUNT_SESSION_KEY]: JSON.stringify(session),
            [PROGRAMMES_KEY]: JSON.stringify(programmes),
          },
        },
      );
    });
  }

  it("the team section shows only its error line, and the account dialog opens in its e-mail field", async () => {
    const session = sessionOf(account, { expiresAt: Date.now() + 3_600_000 });
    await web.withContext(
      async (context) => {
        const page = await openShellPage(context, web.baseUrl, "/settings");
        const team = page.getByRole("region", { name: "Team access" });
        await team.getByRole("alert").waitFor({ timeout: 20_000 });
        assert.equal(await team.getByText("No team members found.").count(), 0);
        assert.equal(await team.getByText("Loading team…").count(), 0);
      },
      { localStorage: { [ACCOUNT_SESSION_KEY]: JSON.stringify(session) } },
    );
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl, "/");
      const dialog = await openAccountDialog(page);
      const email = dialog.getByLabel("Email", { exact: true });
      assert.equal(await email.evaluate((field) => field === document.activeElement), true);
    });
  });

  // What is tried, how, the text it shows, and the window's guest flag after it.
  for (const [what, attempt, expected, flagAfter] of [
    [
      "signing in",
      (dialog) =>
        submitAccountForm(dialog, { tab: "Sign in", email: account.email, password: "a password" }),
      "Account access is unavailable.",
      "true",
    ],
    [
      "signing up",
      (dialog) =>
        submitAccountForm(dialog, {
          tab: "Sign up",
          email: uniqueEmail("offline"),
          password: "a password",
          consent: true,
        }),
      "Account access is unavailable.",
      "true",
    ],
    [
      "asking for a password reset",
      async (dialog) => {
        await dialog.getByRole("tab", { name: "Sign in" }).click();
        await dialog.getByLabel("Email", { exact: true }).fill(account.email);
        await dialog.getByRole("button", { name: "Forgot password?" }).click();
      },
      "Password recovery is unavailable.",
      null,
    ],
  ]) {
    it(`${what} shows "${expected}"`, async () => {
      await web.withContext(async (context) => {
        const page = await openShellPage(context, web.baseUrl, "/");
        const dialog = await openAccountDialog(page);
        await attempt(dialog);
        await dialog.getByText(expected, { exact: true }).waitFor({ timeout: 20_000 });
        assert.equal(await storedSession(page), null);
        await waitForCollaborationEntry(page, "Sign in to use Collaboration");
        assert.equal(await guestFlag(page), flagAfter);
      });
    });
  }
});
