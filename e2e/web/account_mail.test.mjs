// Mail from the account service to a real SMTP server on loopback (Debian's aiosmtpd, writing
// a maildir): a sign-up from the dialog confirmed by its mailed link and the sign-up's password
// on the service's page, an invitation mail, "Forgot password?" through the dialog to the
// service's reset page, and a mail server that is down and comes back.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import {
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
} from "node:fs";
import { connect, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import {
  accountsPublicKey,
  runSql,
  signUpAccount,
  startServices,
  TERMS_VERSION,
  uniqueEmail,
} from "../lib/accountServices.mjs";
import { openAccountDialog, submitAccountForm } from "./accountPages.mjs";
import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const MAIL_WAIT = { timeoutMs: 90_000, intervalMs: 200 };
const LINK = /http:\/\/127\.0\.0\.1:\d+\/account\/confirm\?token=[\w-]+/;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// aiosmtpd on 127.0.0.1:port, storing every message it accepts in the maildir.
class SmtpServer {
  constructor(port, maildir) {
    this.port = port;
    this.maildir = maildir;
  }

  async start() {
    for (const part of ["tmp", "new", "cur"])
      mkdirSync(join(this.maildir, part), { recursive: true });
    this.child = spawn(
      "/usr/bin/python3",
      [
        "-m",
        "aiosmtpd",
        "-n",
        "-c",
        "aiosmtpd.handlers.Mailbox",
        "-l",
        `127.0.0.1:${this.port}`,
        this.maildir,
      ],
      { stdio: ["ignore", "ignore", "pipe"] },
    );
    this.child.stderr.resume();
    await waitFor(() => this.accepts(), {
      timeoutMs: 30_000,
      what: "the SMTP server",
    });
  }

  // True once the server greets a connection.
  accepts() {
    return new Promise((resolve) => {
      const probe = connect(this.port, "127.0.0.1");
      probe.once("data", (greeting) => {
        probe.end("QUIT\r\n");
        resolve(String(greeting).startsWith("220"));
      });
      probe.once("error", () => resolve(false));
    });
  }

  async stop() {
    if (!this.child || this.child.exitCode !== null) return;
    const exited = new Promise((resolve) => this.child.once("exit", resolve));
    this.child.kill("SIGTERM");
    await exited;
  }

  // Every stored message as {to, subject, text}.
  messages() {
    const folder = join(this.maildir, "new");
    let names = [];
    try {
      names = readdirSync(folder);
    } catch {
      return [];
    }
    return names.map((name) => {
      const raw = readFileSync(join(folder, name), "utf8");
      const split = raw.indexOf("\n\n");
      const head = raw.slice(0, split);
      const header = (field) =>
        new RegExp(`^${field}: (.*)$`, "mi").exec(head)?.[1].trim() ?? "";
      return {
        to: header("To"),
        subject: header("Subject"),
        text: raw.slice(split + 2),
      };
    });
  }

  mailsTo(address, subject) {
    return this.messages().filter(
      (message) =>
        message.to === address &&
        (subject === undefined || message.subject === subject),
    );
  }

  waitForMail(address, subject) {
    return waitFor(() => this.mailsTo(address, subject)[0], {
      ...MAIL_WAIT,
      what: `"${subject}" to ${address}`,
    });
  }
}

const maildir = mkdtempSync(join(tmpdir(), "koravent-smtp-"));
let smtp;
let services;

const web = usePreviewBrowser(
  { width: 1400, height: 900 },
  {
    // The build under test talks to this stack, and its maker site is the service itself, as
    // the local stack's build is: "Forgot password?" then ends on the service's reset page.
    async buildSettings() {
      smtp = new SmtpServer(await freePort(), maildir);
      await smtp.start();
      services = await startServices({
        accountsFlags: [
          "--smtp-url",
          `smtp://127.0.0.1:${smtp.port}`,
          "--mail-from",
          "Koravent <team@koravent.example>",
          "--confirm-email",
        ],
      });
      return {
        KORAVENT_ACCOUNTS_URL: services.accounts,
        KORAVENT_MAKER_SITE_URL: services.accounts,
      };
    },
  },
);

after(async () => {
  await services?.stop();
  await smtp?.stop();
  rmSync(maildir, { recursive: true, force: true });
});

async function call(method, path, body, accessToken) {
  const headers = {
    apikey: accountsPublicKey(),
    "content-type": "application/json",
  };
  if (accessToken) headers.authorization = `Bearer ${accessToken}`;
  const answer = await fetch(`${services.accounts}${path}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(30_000),
  });
  return { status: answer.status, body: await answer.json().catch(() => ({})) };
}

const signUp = (email, password) =>
  call("POST", "/auth/v1/signup", {
    email,
    password,
    data: {
      organisation_name: "My workspace",
      terms_version: TERMS_VERSION,
      privacy_version: TERMS_VERSION,
      consented_at: new Date().toISOString(),
    },
  });

const signIn = (email, password) =>
  call("POST", "/auth/v1/token?grant_type=password", { email, password });

function linkIn(mail) {
  const link = LINK.exec(mail.text)?.[0];
  assert.ok(link, `no link in:\n${mail.text}`);
  return link;
}

// Opens a mailed recovery link in the browser and presses the page's one button.
async function followLink(context, mail) {
  const page = await context.newPage();
  await page.goto(linkIn(mail));
  await page.getByRole("button").click();
  return page;
}

// Opens a mailed sign-up link and confirms it with a password, as its page asks.
async function confirmWithPassword(page, password) {
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Confirm my email address" }).click();
}

describe("mail through a real SMTP server", () => {
  before(() => assert.ok(services, "the stack started"));

  it("confirms a sign-up from the dialog only with the password chosen there", async () => {
    const email = uniqueEmail("confirm");
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl, "/");
      const dialog = await openAccountDialog(page);
      await submitAccountForm(dialog, {
        tab: "Sign up",
        email,
        password: "a long enough password",
        consent: true,
      });
      // No session before the address is proved: the dialog says where to look.
      await dialog
        .getByText(
          `Check ${email} to confirm your email, then return here and sign in.`,
        )
        .waitFor({ timeout: 15_000 });
      assert.equal((await signIn(email, "a long enough password")).status, 400);

      const mail = await smtp.waitForMail(
        email,
        "Confirm your email address for Koravent",
      );
      const link = await context.newPage();
      await link.goto(linkIn(mail));
      await link.getByText(email).first().waitFor({ timeout: 15_000 });
      // Another password leaves the link usable and says what to do.
      await confirmWithPassword(link, "not the sign-up's password");
      await link
        .getByText(/That is not the password of a sign-up of this address/)
        .waitFor({ timeout: 15_000 });
      assert.equal((await signIn(email, "a long enough password")).status, 400);

      await confirmWithPassword(link, "a long enough password");
      await link
        .getByText(
          "Your email address is confirmed. You can return to Koravent.",
        )
        .waitFor({ timeout: 15_000 });

      // Back in the program, the password signs in.
      await submitAccountForm(dialog, {
        tab: "Sign in",
        email,
        password: "a long enough password",
      });
      await dialog.waitFor({ state: "detached", timeout: 15_000 });
    });
    const signedIn = await signIn(email, "a long enough password");
    assert.equal(signedIn.status, 200);
    assert.equal(signedIn.body.user.email, email);
  });

  it("mails an invitation", async () => {
    const owner = await signUpAccount(services);
    const invitee = uniqueEmail("invitee");
    const invited = await call(
      "POST",
      "/rest/v1/rpc/create_organisation_invitation",
      {
        target_organisation: owner.organisationId,
        invitee_email: invitee,
        invitee_role: "planner",
      },
      owner.accessToken,
    );
    assert.equal(invited.status, 200, JSON.stringify(invited.body));
    const mail = await smtp.waitForMail(
      invitee,
      "You are invited to My workspace on Koravent",
    );
    assert.match(
      mail.text,
      new RegExp(`${owner.email} invited you .* as planner`),
    );
  });

  it("resets a forgotten password from the dialog through the service's page", async () => {
    const account = await signUpAccount(services, {
      password: "the old password",
    });
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl, "/");
      const dialog = await openAccountDialog(page);
      await dialog.getByRole("tab", { name: "Sign in" }).click();
      await dialog.getByLabel("Email", { exact: true }).fill(account.email);
      await dialog.getByRole("button", { name: "Forgot password?" }).click();
      await dialog
        .getByText(
          "Password reset instructions have been sent. Check your email.",
        )
        .waitFor({ timeout: 15_000 });

      const mail = await smtp.waitForMail(
        account.email,
        "Reset your Koravent password",
      );
      const reset = await followLink(context, mail);
      // The page took the token from the fragment and removed it from the address.
      await reset.waitForURL(`${services.accounts}/account/reset-password`, {
        timeout: 15_000,
      });
      await reset
        .getByLabel("New password", { exact: true })
        .fill("the new password");
      await reset.getByLabel("New password again").fill("the new password");
      await reset.getByRole("button", { name: "Set new password" }).click();
      await reset
        .getByText(
          "Your password is changed. Return to Koravent and sign in with it.",
        )
        .waitFor({ timeout: 15_000 });

      // The new password signs in through the dialog; the old one and old sessions are done.
      await submitAccountForm(dialog, {
        tab: "Sign in",
        email: account.email,
        password: "the new password",
      });
      await dialog.waitFor({ state: "detached", timeout: 15_000 });
    });
    assert.equal((await signIn(account.email, "the old password")).status, 400);
    assert.equal(
      (await call("GET", "/auth/v1/user", undefined, account.accessToken))
        .status,
      403,
    );
    const refreshed = await call(
      "POST",
      "/auth/v1/token?grant_type=refresh_token",
      {
        refresh_token: account.refreshToken,
      },
    );
    assert.equal(refreshed.status, 400);
  });

  it("keeps mail while the SMTP server is down and delivers it once when it is back", async () => {
    await smtp.stop();
    const email = uniqueEmail("later");
    assert.equal((await signUp(email, "a long enough password")).status, 200);
    await waitFor(
      async () => {
        const rows = await runSql(
          services,
          `select attempts from auth.mail_outbox where recipient = lower(:'email')
           and status = 'pending'`,
          { email },
        );
        return Number(rows[0]?.[0] ?? 0) >= 1;
      },
      { ...MAIL_WAIT, what: "a failed try while the server is down" },
    );
    assert.equal(smtp.mailsTo(email).length, 0);

    await smtp.start();
    await smtp.waitForMail(email, "Confirm your email address for Koravent");
    // The row is marked once the server has taken the mail: wait for that commit.
    const row = () =>
      runSql(
        services,
        `select status, payload ? 'token' from auth.mail_outbox where recipient = lower(:'email')`,
        { email },
      );
    await waitFor(async () => (await row())[0]?.[0] === "sent", {
      ...MAIL_WAIT,
      what: "the row marked sent",
    });
    assert.deepEqual(await row(), [["sent", "f"]]);
    assert.equal(smtp.mailsTo(email).length, 1);
  });
});
