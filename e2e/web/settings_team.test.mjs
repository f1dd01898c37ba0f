// The settings page's team section in a plain browser against the local account service and
// relay: an owner invites, re-invites with another role, changes roles, removes a member and
// cancels an invitation while the invitee accepts in a browser of their own; an admin and a
// planner see only what they may change, and the service refuses the planner too.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import {
  accountsPublicKey,
  addMembership,
  memberships,
  runSql,
  sharedWorkspace,
  signUpAccount,
} from "../lib/accountServices.mjs";
import { ACCOUNT_SESSION_KEY, sessionOf } from "./accountPages.mjs";
import { openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";
import { localServices } from "./relay_room.mjs";

const web = usePreviewBrowser(
  { width: 1400, height: 1000 },
  {
    buildSettings: () => {
      const services = localServices();
      return { KORAVENT_ACCOUNTS_URL: services.accounts, KORAVENT_RELAY_URL: services.relay };
    },
  },
);
const HOUR = 3_600_000;

const storageOf = (account, workspaceId, role) => ({
  [ACCOUNT_SESSION_KEY]: JSON.stringify({
    ...sessionOf(account, { expiresAt: Date.now() + HOUR }),
    organisationId: workspaceId,
    role,
  }),
});

// The settings page of the signed-in account, its team listed with `expectedEmail` in it.
async function openTeam(context, expectedEmail) {
  const page = await openShellPage(context, web.baseUrl, "/settings");
  const team = page.getByRole("region", { name: "Team access" });
  await team.getByText(expectedEmail, { exact: true }).waitFor({ timeout: 20_000 });
  return { page, team };
}

// The row of one e-mail address; the inner locator is matched inside each row.
const row = (team, email) =>
  team.getByRole("listitem").filter({ has: team.page().getByText(email, { exact: true }) });

async function seesNotice(team, text) {
  await team.getByRole("status").filter({ hasText: text }).waitFor({ timeout: 15_000 });
  assert.equal(await team.getByRole("alert").count(), 0);
}

async function confirm(page, question) {
  const dialog = page.getByRole("dialog", { name: question });
  await dialog.getByRole("button", { name: "OK" }).click();
  await dialog.waitFor({ state: "detached", timeout: 5_000 });
}

// The workspace's open invitations: e-mail → role.
async function openInvitations(services, workspaceId) {
  const rows = await runSql(
    services,
    `select email, role from app.organisation_invitations where organisation_id = :'w'::uuid
     and accepted_at is null and revoked_at is null order by email`,
    { w: workspaceId },
  );
  return Object.fromEntries(rows);
}

const roleIn = async (services, email, workspaceId) =>
  (await memberships(services, email)).find((row) => row.organisationId === workspaceId)?.role;

describe("the team section", () => {
  it("an owner invites, re-invites, changes roles, removes and cancels; the invitee accepts", async () => {
    const services = localServices();
    const { workspaceId, owner, member } = await sharedWorkspace(services, "viewer");
    const invitee = await signUpAccount(services, { ensureWorkspace: false });
    const other = `other-${workspaceId}@example.com`;

    await web.withContext(
      async (context) => {
        const sent = [];
        context.on("request", (request) => {
          const path = new URL(request.url()).pathname;
          if (request.method() === "POST") sent.push(path);
        });
        const { page, team } = await openTeam(context, member.email);
        assert.equal(
          await row(team, owner.email).textContent(),
          `${owner.email}(you)Full control, including administrators.owner`,
        );

        // Trimmed and in lower case; Enter sends it.
        const field = team.getByLabel("Team member email");
        await field.fill(`  ${invitee.email.toUpperCase()} `);
        await team.getByLabel("Invitation role").selectOption("viewer");
        await field.press("Enter");
        await seesNotice(
          team,
          `Invitation emailed to ${invitee.email}. They can sign in with that email and accept it in Settings.`,
        );
        assert.equal(await field.inputValue(), "");
        await row(team, invitee.email).getByText("Invitation pending").waitFor();

        await team.getByLabel(`Role for ${invitee.email}`).selectOption("planner");
        await seesNotice(team, `${invitee.email} is now planner. The invitation email was resent.`);
        assert.deepEqual(await openInvitations(services, workspaceId), {
          [invitee.email]: "planner",
        });
        assert.equal(sent.filter((path) => path === "/v1/team/invitations").length, 2);
        assert.equal(
          sent.filter((path) => path.endsWith("/update_organisation_member_role")).length,
          0,
        );
        assert.equal(await roleIn(services, member.email, workspaceId), "viewer");

        // The invitee, in a browser of their own, accepts and works in the owner's workspace.
        await web.withContext(
          async (inviteeContext) => {
            const inviteePage = await openShellPage(inviteeContext, web.baseUrl, "/settings");
            await inviteePage
              .getByText(/^Invited as planner · expires .+/)
              .waitFor({ timeout: 20_000 });
            // Accepting reloads the page; its storage is read once the new page has loaded, as
            // an evaluate during the reload can stall.
            const reloaded = inviteePage.waitForEvent("load", { timeout: 30_000 });
            await inviteePage.getByRole("button", { name: "Accept invitation" }).click();
            await reloaded;
            await waitFor(
              async () => {
                const stored = await inviteePage
                  .evaluate((key) => localStorage.getItem(key), ACCOUNT_SESSION_KEY)
                  .catch(() => null);
                return JSON.parse(stored ?? "null")?.organisationId === workspaceId;
              },
              { timeoutMs: 20_000, what: "the invitee to work in the owner's workspace" },
            );
          },
          {
            localStorage: {
              [ACCOUNT_SESSION_KEY]: JSON.stringify(
                sessionOf(invitee, { expiresAt: Date.now() + HOUR }),
              ),
            },
          },
        );
        assert.equal(await roleIn(services, invitee.email, workspaceId), "planner");

        await team.getByRole("button", { name: "Refresh team" }).click();
        await row(team, invitee.email).getByText("Creates and edits synced programmes.").waitFor();
        await team.getByLabel(`Role for ${invitee.email}`).selectOption("operator");
        await seesNotice(team, `${invitee.email} is now operator.`);
        assert.equal(await roleIn(services, invitee.email, workspaceId), "operator");

        await team.getByRole("button", { name: `Remove ${member.email}` }).click();
        await confirm(page, "Are you sure you want to remove this person?");
        await seesNotice(team, "Team access removed.");
        await row(team, member.email).waitFor({ state: "detached" });
        assert.equal(await roleIn(services, member.email, workspaceId), undefined);

        await field.fill(other);
        await team.getByRole("button", { name: "Invite", exact: true }).click();
        await row(team, other).getByText("Invitation pending").waitFor({ timeout: 15_000 });
        await team.getByRole("button", { name: `Cancel invitation for ${other}` }).click();
        await confirm(page, "Are you sure you want to cancel this invitation?");
        await seesNotice(team, "Invitation cancelled.");
        await row(team, other).waitFor({ state: "detached" });
        assert.deepEqual(await openInvitations(services, workspaceId), {});
      },
      { localStorage: storageOf(owner, workspaceId, "owner") },
    );
  });

  // Per signed-in role: the invitation picker's roles (none: no invite card), per row the
  // picker's roles or "badge", and a role change the service refuses when asked directly.
  const views = [
    {
      role: "admin",
      invitationRoles: ["planner", "operator", "viewer"],
      rows: {
        owner: "badge",
        self: "badge",
        admin: "badge",
        viewer: ["planner", "operator", "viewer"],
      },
      refused: { who: "admin", message: "Administrators cannot change other administrators." },
    },
    {
      role: "planner",
      invitationRoles: null,
      rows: { owner: "badge", self: "badge", admin: "badge", viewer: "badge" },
      refused: {
        who: "viewer",
        message: "Only workspace owners and administrators can manage the team.",
      },
    },
  ];

  for (const view of views) {
    it(`signed in as ${view.role}, the page offers only what the role may change`, async () => {
      const services = localServices();
      const { workspaceId, owner, member } = await sharedWorkspace(services, view.role);
      const admin = await signUpAccount(services, { ensureWorkspace: false });
      const viewer = await signUpAccount(services, { ensureWorkspace: false });
      await addMembership(services, {
        organisationId: workspaceId,
        email: admin.email,
        role: "admin",
      });
      await addMembership(services, {
        organisationId: workspaceId,
        email: viewer.email,
        role: "viewer",
      });
      const accounts = { owner, self: member, admin, viewer };

      await web.withContext(
        async (context) => {
          const { team } = await openTeam(context, viewer.email);
          const picker = team.getByLabel("Invitation role");
          assert.deepEqual(
            (await picker.count()) === 0 ? null : await picker.locator("option").allTextContents(),
            view.invitationRoles,
          );
          for (const [who, expected] of Object.entries(view.rows)) {
            const { email } = accounts[who];
            const rolePicker = team.getByLabel(`Role for ${email}`);
            const shown =
              (await rolePicker.count()) === 0
                ? "badge"
                : await rolePicker.locator("option").allTextContents();
            assert.deepEqual(shown, expected, `the ${who} row`);
            const removable = await team.getByRole("button", { name: `Remove ${email}` }).count();
            assert.equal(removable, expected === "badge" ? 0 : 1, `the ${who} row's remove button`);
          }
        },
        { localStorage: storageOf(member, workspaceId, view.role) },
      );

      // What the page does not offer, the service refuses as well.
      const answer = await fetch(
        `${services.accounts}/rest/v1/rpc/update_organisation_member_role`,
        {
          method: "POST",
          headers: {
            apikey: accountsPublicKey(),
            authorization: `Bearer ${member.accessToken}`,
            "content-type": "application/json",
          },
          body: JSON.stringify({
            target_organisation: workspaceId,
            target_user: accounts[view.refused.who].userId,
            next_role: "operator",
          }),
          signal: AbortSignal.timeout(10_000),
        },
      );
      assert.equal(answer.ok, false);
      assert.equal((await answer.json()).message, view.refused.message);
      assert.equal(await roleIn(services, viewer.email, workspaceId), "viewer");
      assert.equal(await roleIn(services, admin.email, workspaceId), "admin");
    });
  }
});
