// The local account service for the tests that need it: the shared stack that scripts/run-tests
// starts (KORAVENT_SERVICES), an own stack with other flags, fresh accounts made through the
// service's own API, and the database changes a test sets up through psql as the superuser.
// Used by Vitest (web/src) and by the node:test end-to-end suites alike.
import { spawn } from "node:child_process";
import { randomUUID } from "node:crypto";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

// From a text, not a URL object: under Vitest's page environment URL is the page's own class.
const repositoryRoot = join(
  dirname(fileURLToPath(import.meta.url)),
  "..",
  "..",
);
const pgBin = "/usr/lib/postgresql/15/bin";
const isRoot = typeof process.getuid === "function" && process.getuid() === 0;

export const DEFAULT_ACCOUNTS_PUBLIC_KEY =
  "koravent_publishable_Qm7tXw2RzPa5LcHd8JyNvK_3fGsT6bE";
export const TERMS_VERSION = "pilot-2026-09-22";

// The key the build sends as apikey: the build setting when the suite names one.
export const accountsPublicKey = () =>
  process.env.KORAVENT_ACCOUNTS_PUBLIC_KEY || DEFAULT_ACCOUNTS_PUBLIC_KEY;

function readyLine(text, where) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    throw new Error(`${where} is not the services' ready line: ${text}`);
  }
  if (
    typeof value?.accounts !== "string" ||
    typeof value?.database !== "string"
  )
    throw new Error(`${where} names no account service or database: ${text}`);
  return {
    accounts: value.accounts,
    relay: value.relay ?? null,
    database: value.database,
    mail: value.mail ?? null,
    secretFile: value.secretFile ?? null,
  };
}

// The stack scripts/run-tests started. Tests that need it fail without it, never skip.
export function sharedServices() {
  const text = process.env.KORAVENT_SERVICES;
  if (!text)
    throw new Error(
      "KORAVENT_SERVICES is not set: run the suite through scripts/run-tests, or start " +
        "scripts/services --test-mode and export its ready line",
    );
  return readyLine(text, "KORAVENT_SERVICES");
}

// The build whose services an own stack runs: KORAVENT_BUILD_DIR, else the repository's build.
// Its own source folder's scripts/services starts them, since that script reconfigures it.
async function servicesScript(buildDir) {
  const cache = await readFile(join(buildDir, "CMakeCache.txt"), "utf8").catch(
    () => "",
  );
  const source =
    /^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$/m.exec(cache)?.[1] ?? repositoryRoot;
  return join(source, "scripts", "services");
}

// Runs `child` until it prints a first line on standard output, at most `timeoutMs`.
function firstLine(child, timeoutMs, what) {
  return new Promise((resolve, reject) => {
    let out = "";
    let err = "";
    const timer = setTimeout(
      () => finish(new Error(`${what} printed no ready line`)),
      timeoutMs,
    );
    function finish(failure, line) {
      clearTimeout(timer);
      child.stdout.removeAllListeners("data");
      child.removeAllListeners("exit");
      if (failure) reject(new Error(`${failure.message}\n${err.slice(-2000)}`));
      else resolve(line);
    }
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const end = out.indexOf("\n");
      if (end >= 0) finish(null, out.slice(0, end));
    });
    child.stderr.on("data", (chunk) => {
      err += chunk;
    });
    child.on("exit", (code) =>
      finish(new Error(`${what} ended (exit ${code})`)),
    );
  });
}

// Resolves once the child process has ended, or after `timeoutMs` at the latest.
export function exited(child, timeoutMs) {
  if (child.exitCode !== null || child.signalCode !== null)
    return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, timeoutMs);
    child.once("exit", () => {
      clearTimeout(timer);
      resolve();
    });
  });
}

// An own throw-away stack on free ports; `accountsFlags` go to the account service (e.g.
// ["--refresh-reuse-grace-seconds", "0", "--confirm-email"]). Call stop() when done.
export async function startServices({ accountsFlags = [], buildDir } = {}) {
  const build =
    buildDir ?? process.env.KORAVENT_BUILD_DIR ?? join(repositoryRoot, "build");
  const state = await mkdtemp(join(tmpdir(), "koravent-test-services-"));
  const script = await servicesScript(build);
  const child = spawn(
    script,
    [
      "--test-mode",
      "--build-dir",
      build,
      "--state",
      state,
      "--accounts-port",
      "0",
      "--relay-port",
      "0",
      "--",
      ...accountsFlags,
    ],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  let line;
  try {
    line = await firstLine(child, 180_000, "scripts/services");
  } catch (failure) {
    child.kill("SIGTERM");
    await exited(child, 60_000);
    await rm(state, { recursive: true, force: true });
    throw failure;
  }
  child.stderr.resume();
  const services = readyLine(line, "scripts/services");
  const pgCtl = (...args) =>
    isRoot
      ? run("runuser", ["-u", "postgres", "--", `${pgBin}/pg_ctl`, ...args])
      : run(`${pgBin}/pg_ctl`, args);
  const data = join(services.database, "data");
  return {
    ...services,
    // PostgreSQL stopped under the running account service, and started again.
    stopDatabase: () =>
      pgCtl("-D", data, "-m", "fast", "-w", "-t", "60", "stop"),
    startDatabase: () =>
      pgCtl(
        "-D",
        data,
        "-l",
        join(services.database, "postgres.log"),
        "-w",
        "-t",
        "60",
        "-o",
        `-k ${services.database} -c listen_addresses='' -c max_connections=200`,
        "start",
      ),
    async stop() {
      child.kill("SIGTERM");
      await exited(child, 60_000);
      await rm(state, { recursive: true, force: true });
    },
  };
}

// Runs a program with arguments (no shell); its standard output, or a failure with its errors.
function run(program, args, input) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ["pipe", "pipe", "pipe"] });
    let out = "";
    let err = "";
    const timer = setTimeout(() => child.kill("SIGKILL"), 90_000);
    child.stdout.on("data", (chunk) => (out += chunk));
    child.stderr.on("data", (chunk) => (err += chunk));
    child.on("error", (failure) => {
      clearTimeout(timer);
      reject(failure);
    });
    child.on("close", (code) => {
      clearTimeout(timer);
      if (code === 0) resolve(out);
      else reject(new Error(`${program} failed (exit ${code}): ${err.trim()}`));
    });
    child.stdin.end(input ?? "");
  });
}

// Runs SQL as the cluster's superuser. Values go in as psql variables and appear in the text
// as :'name' (a quoted literal), never spliced into it. The rows, as arrays of texts.
export async function runSql(services, sql, values = {}) {
  const args = ["-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1"];
  for (const [name, value] of Object.entries(values))
    args.push("-v", `${name}=${value}`);
  args.push(
    "-h",
    services.database,
    "-U",
    "postgres",
    "-d",
    "koravent",
    "-f",
    "-",
  );
  const out = await run(`${pgBin}/psql`, args, sql);
  return out
    .split("\n")
    .filter((row) => row !== "")
    .map((row) => row.split("\t"));
}

const userOf = "(select id from auth.users where email = lower(:'email'))";

export const uniqueEmail = (label = "account") =>
  `${label}-${randomUUID()}@example.com`;

// Ends every session of the account: its tokens are then refused.
export async function revokeSessions(services, email) {
  await runSql(
    services,
    `update auth.sessions set revoked_at = now() where user_id = ${userOf} and revoked_at is null`,
    { email },
  );
}

export async function confirmEmail(services, email) {
  await runSql(
    services,
    `update auth.users set email_confirmed_at = now() where email = lower(:'email')`,
    { email },
  );
}

// A new workspace owned by the given account (which gets the "owner" row); its id.
export async function createWorkspace(services, { ownerEmail, name }) {
  const rows = await runSql(
    services,
    `with made as (
       insert into app.organisations (name, created_by, created_at)
       select :'name', id, now() from auth.users where email = lower(:'email') returning id)
     insert into app.organisation_members (organisation_id, user_id, role, created_at)
     select made.id, ${userOf}, 'owner', now() from made returning organisation_id`,
    { name, email: ownerEmail },
  );
  const id = rows[0]?.[0];
  if (!id) throw new Error(`no account ${ownerEmail} to own a workspace`);
  return id;
}

export async function addMembership(services, { organisationId, email, role }) {
  await runSql(
    services,
    `insert into app.organisation_members (organisation_id, user_id, role, created_at)
     values (:'organisation'::uuid, ${userOf}, :'role', now())`,
    { organisation: organisationId, email, role },
  );
}

export async function setRole(services, { organisationId, email, role }) {
  await runSql(
    services,
    `update app.organisation_members set role = :'role'
     where organisation_id = :'organisation'::uuid and user_id = ${userOf}`,
    { organisation: organisationId, email, role },
  );
}

export async function removeMembership(services, { organisationId, email }) {
  await runSql(
    services,
    `delete from app.organisation_members
     where organisation_id = :'organisation'::uuid and user_id = ${userOf}`,
    { organisation: organisationId, email },
  );
}

// The account's memberships as the database holds them, oldest first.
export async function memberships(services, email) {
  const rows = await runSql(
    services,
    `select m.organisation_id, o.name, m.role from app.organisation_members m
     join app.organisations o on o.id = m.organisation_id
     where m.user_id = ${userOf} order by m.created_at, m.organisation_id`,
    { email },
  );
  return rows.map(([organisationId, organisationName, role]) => ({
    organisationId,
    organisationName,
    role,
  }));
}

// How many of the account's refresh tokens have been used for a refresh.
export async function countRotatedRefreshTokens(services, email) {
  const rows = await runSql(
    services,
    `select count(*) from auth.refresh_tokens t join auth.sessions s on s.id = t.session_id
     where s.user_id = ${userOf} and t.rotated_at is not null`,
    { email },
  );
  return Number(rows[0]?.[0] ?? 0);
}

// The last recovery the service recorded for the e-mail: its payload without the link's token
// (which the row drops once mailed) ({redirect_to}), or null.
export async function recoveryOutbox(services, email) {
  const rows = await runSql(
    services,
    `select (payload - 'token')::text from auth.mail_outbox where kind = 'recovery' and
     recipient = lower(:'email') order by id desc limit 1`,
    { email },
  );
  return rows[0] ? JSON.parse(rows[0][0]) : null;
}

// An invitation made by a workspace's owner or admin through the service's own procedure (the
// relay sends the e-mail in the product; the invitation is the same row): {id, expiresAt}.
export async function inviteThroughService(services, manager, { email, role }) {
  const answer = await serviceCall(
    services,
    "/rest/v1/rpc/create_organisation_invitation",
    {
      target_organisation: manager.organisationId,
      invitee_email: email,
      invitee_role: role,
    },
    manager.accessToken,
  );
  const rows = await runSql(
    services,
    `select to_json(expires_at) #>> '{}' from app.organisation_invitations where id = :'id'::uuid`,
    { id: answer.invitation_id },
  );
  return { id: answer.invitation_id, expiresAt: rows[0]?.[0] };
}

async function serviceCall(services, path, body, accessToken) {
  const answer = await authCall(services, "POST", path, body, accessToken);
  const value = await answer.json().catch(() => ({}));
  if (!answer.ok)
    throw new Error(
      `${path} answered ${answer.status}: ${JSON.stringify(value)}`,
    );
  return value;
}

// What the service answers now for an account's tokens: the status of the current-user call
// with the access token, and of a refresh with the refresh token (which rotates it when live).
export async function userCallStatus(services, accessToken) {
  return (await authCall(services, "GET", "/auth/v1/user", undefined, accessToken)).status;
}

export async function refreshStatus(services, refreshToken) {
  const path = "/auth/v1/token?grant_type=refresh_token";
  return (await authCall(services, "POST", path, { refresh_token: refreshToken })).status;
}

function authCall(services, method, path, body, accessToken) {
  const headers = { apikey: accountsPublicKey(), "content-type": "application/json" };
  if (accessToken) headers.authorization = `Bearer ${accessToken}`;
  return fetch(`${services.accounts}${path}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(30_000),
  });
}

// A fresh account signed up through the service's API and signed in, with its personal
// workspace made unless `ensureWorkspace` is false: {email, password, accessToken,
// refreshToken, userId, organisationId, role}. The address is confirmed in the database, a
// set-up shortcut for the mailed link (invitations need a confirmed address).
export async function signUpAccount(
  services,
  {
    email = uniqueEmail(),
    password = "correct horse battery",
    organisationName = "",
    ensureWorkspace = true,
  } = {},
) {
  let answer = await serviceCall(services, "/auth/v1/signup", {
    email,
    password,
    data: {
      account_intent: "create_organisation",
      organisation_name: organisationName.trim() || "My workspace",
      time_zone: "UTC",
      terms_version: TERMS_VERSION,
      privacy_version: TERMS_VERSION,
      consented_at: new Date().toISOString(),
    },
  });
  await confirmEmail(services, email);
  if (!answer.access_token) {
    answer = await serviceCall(services, "/auth/v1/token?grant_type=password", {
      email,
      password,
    });
  }
  const rows = ensureWorkspace
    ? await serviceCall(
        services,
        "/rest/v1/rpc/ensure_my_organisation",
        { requested_name: null },
        answer.access_token,
      )
    : [];
  const workspace = Array.isArray(rows) ? rows[0] : undefined;
  return {
    email: answer.user.email,
    password,
    accessToken: answer.access_token,
    refreshToken: answer.refresh_token,
    userId: answer.user.id,
    organisationId: workspace?.organisation_id,
    role: workspace?.role,
  };
}

// Two fresh accounts in one workspace: the owner, whose personal workspace it is, and a
// member with the given role there. {workspaceId, owner, member}.
export async function sharedWorkspace(services, memberRole) {
  const owner = await signUpAccount(services);
  const member = await signUpAccount(services, { ensureWorkspace: false });
  const workspaceId = owner.organisationId;
  await addMembership(services, {
    organisationId: workspaceId,
    email: member.email,
    role: memberRole,
  });
  return { workspaceId, owner, member };
}
