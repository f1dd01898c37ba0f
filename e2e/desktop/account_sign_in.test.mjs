// The account in the real program, against the local account service at the address its build
// names: signing in through the dialog, and a session near its expiry while an output window is
// open, which the main window alone refreshes, once, for both windows.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import {
  accountsPublicKey,
  countRotatedRefreshTokens,
  sharedServices,
  signUpAccount,
} from "../lib/accountServices.mjs";
import { ACCOUNT_SESSION_KEY, COLLABORATION_OPEN, signInThroughDialog } from "./accountDialog.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { STORED } from "./pageScripts.mjs";

const OPEN_STAGE_OUTPUT = `
  const done = arguments[arguments.length - 1];
  window.__koraventOutputWindows.openOutputWindow("/display", null, "stage-display").then(
    () => done(null),
    (error) => done(String(error)),
  );`;
const STORE_SESSION = `localStorage.setItem(arguments[0], JSON.stringify(arguments[1]));`;
const RELOAD = `location.reload();`;
const LOADED = `return document.readyState === "complete";`;
const GUEST_FLAG = `return sessionStorage.getItem("koravent.account.guest-session");`;

// Who the service says an access token belongs to (its user id), or the refusal's status.
async function tokenOwner(accountsUrl, accessToken) {
  const answer = await fetch(`${accountsUrl}/auth/v1/user`, {
    headers: { apikey: accountsPublicKey(), authorization: `Bearer ${accessToken}` },
    signal: AbortSignal.timeout(10_000),
  });
  return answer.ok ? (await answer.json()).id : answer.status;
}

describe("the account in the desktop program", () => {
  const program = useRunningProgram();
  let services;
  let account;
  let app;
  let mainHandle;

  // A script run in the page while it may be loading again counts as "not yet".
  const settled = (check) => async () => {
    try {
      return await check();
    } catch {
      return false;
    }
  };

  before(async () => {
    services = sharedServices();
    account = await signUpAccount(services);
    app = program.app;
    mainHandle = await app.request("GET", "/window");
  });

  test("signs in through the dialog with the service its build names", async () => {
    await signInThroughDialog(app, account);
    const session = await app.execute(STORED, [ACCOUNT_SESSION_KEY]);
    assert.equal(session.email, account.email);
    assert.equal(session.organisationId, account.organisationId);
    assert.equal(session.role, "owner");
    assert.notEqual(session.accessToken, account.accessToken);
    // The tokens came from the service these tests started, not from anywhere else.
    assert.equal(await tokenOwner(services.accounts, session.accessToken), account.userId);
    assert.equal(await app.execute(GUEST_FLAG), null);
  });

  test("with an output window open, one refresh near expiry serves both windows", async () => {
    assert.equal(await app.executeAsync(OPEN_STAGE_OUTPUT), null);
    const outputHandle = await waitFor(
      async () =>
        (await app.request("GET", "/window/handles")).find((handle) => handle !== mainHandle),
      { what: "the output window's handle" },
    );
    const signedIn = await app.execute(STORED, [ACCOUNT_SESSION_KEY]);
    const nearExpiry = { ...signedIn, expiresAt: Date.now() + 59_000 };
    await app.execute(STORE_SESSION, [ACCOUNT_SESSION_KEY, nearExpiry]);
    const rotatedBefore = await countRotatedRefreshTokens(services, account.email);

    // The output window starts again with the session near expiry and leaves it as it is.
    await app.inWindow(outputHandle, async () => {
      await app.execute(RELOAD);
      await waitFor(
        settled(() => app.execute(LOADED)),
        { what: "the output window to load" },
      );
      assert.deepEqual(await app.execute(STORED, [ACCOUNT_SESSION_KEY]), nearExpiry);
    });

    // The main window starts again and refreshes it.
    await app.execute(RELOAD);
    const refreshed = await waitFor(
      // The window opens Collaboration once its check of the session has ended.
      settled(async () => {
        if (!(await app.execute(COLLABORATION_OPEN))) return false;
        const session = await app.execute(STORED, [ACCOUNT_SESSION_KEY]);
        return session?.refreshToken !== nearExpiry.refreshToken && session;
      }),
      { timeoutMs: 20_000, what: "the main window to refresh the session" },
    );
    assert.equal(await countRotatedRefreshTokens(services, account.email), rotatedBefore + 1);
    assert.equal(refreshed.email, account.email);
    assert.ok(refreshed.expiresAt > Date.now() + 60_000, "the new tokens expire later");
    assert.equal(await tokenOwner(services.accounts, refreshed.accessToken), account.userId);

    const inOutput = await app.inWindow(outputHandle, () =>
      app.execute(STORED, [ACCOUNT_SESSION_KEY]),
    );
    assert.deepEqual(inOutput, refreshed);
    assert.equal(await countRotatedRefreshTokens(services, account.email), rotatedBefore + 1);
  });
});
