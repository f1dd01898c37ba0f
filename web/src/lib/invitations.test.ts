// Invitations against the real account service (the suite's shared stack): an invitee lists
// and accepts one and lands in the joined workspace; every failure reads as the page shows it.
import { beforeEach, describe, expect, it } from "vitest";
import {
  accountsPublicKey,
  createWorkspace,
  inviteThroughService,
  memberships,
  sharedServices,
  signUpAccount,
  uniqueEmail,
} from "../../../e2e/lib/accountServices.mjs";
import { clientFor, TEST_PASSWORD } from "../test/accountClient";
import { rejectionOf } from "../test/rejection";
import { readAccountSession } from "../stores/accountSession";
import { createAccountService } from "../stores/accountService";
import { createInvitations, INVITATIONS_FAILED, invitationTerms } from "./invitations";

const services = sharedServices();

beforeEach(() => localStorage.clear());

// Invitations for a signed-in invitee through a real client; `network` can refuse to answer.
async function invitee(network: "answers" | "fails" = "answers") {
  const account = await signUpAccount(services, { password: TEST_PASSWORD });
  const kit = clientFor(services);
  await kit.client.signIn({ email: account.email, password: TEST_PASSWORD });
  const fetch: typeof globalThis.fetch = async (input, init) => {
    if (network === "fails") throw new TypeError("Failed to fetch");
    return globalThis.fetch(input, init);
  };
  const invitations = createInvitations({
    service: createAccountService({
      fetch,
      config: { serviceUrl: services.accounts, publicKey: accountsPublicKey() },
    }),
    getValidSession: kit.client.getValidSession,
    listOrganisations: kit.client.listOrganisations,
    switchOrganisation: kit.client.switchOrganisation,
  });
  return { account, invitations };
}

describe("pending invitations", () => {
  it("are listed, and accepting one joins its workspace and makes it the active one", async () => {
    const owner = await signUpAccount(services);
    const team = await createWorkspace(services, { ownerEmail: owner.email, name: "Grace Team" });
    const { account, invitations } = await invitee();
    const manager = { ...owner, organisationId: team };
    const { id, expiresAt } = await inviteThroughService(services, manager, {
      email: account.email.toUpperCase(),
      role: "planner",
    });

    const listed = await invitations.listPendingInvitations();
    expect(listed).toEqual([
      { id, organisationName: "Grace Team", role: "planner", expiresAt: expect.any(String) },
    ]);
    expect(Date.parse(listed[0]!.expiresAt)).toBe(Date.parse(expiresAt));

    expect(await invitations.acceptInvitation(id)).toBe(team);
    expect(readAccountSession()).toMatchObject({
      email: account.email,
      organisationId: team,
      organisationName: "Grace Team",
      role: "planner",
    });
    expect(await memberships(services, account.email)).toContainEqual({
      organisationId: team,
      organisationName: "Grace Team",
      role: "planner",
    });
    expect(await invitations.listPendingInvitations()).toEqual([]);
  });

  it("fail with the page's texts: no session, a refused call, no answer at all", async () => {
    const owner = await signUpAccount(services);
    const { id: foreign } = await inviteThroughService(services, owner, {
      email: uniqueEmail("someone-else"),
      role: "viewer",
    });

    const signedOut = await invitee();
    localStorage.clear();
    const noSession = new Error("Sign in to view invitations.");
    expect(await rejectionOf(signedOut.invitations.listPendingInvitations())).toEqual(noSession);
    expect(await rejectionOf(signedOut.invitations.acceptInvitation(foreign))).toEqual(noSession);

    // The service refuses an invitation sent to another address with its own message; the page
    // shows its own sentence instead.
    const refused = await invitee();
    expect(await rejectionOf(refused.invitations.acceptInvitation(foreign))).toEqual(
      new Error(INVITATIONS_FAILED),
    );
    expect(readAccountSession()?.organisationId).toBe(refused.account.organisationId);

    // No answer: a failure without a text, so the page shows its own fallback.
    const offline = await invitee("fails");
    expect(await rejectionOf(offline.invitations.listPendingInvitations())).toEqual(new Error(""));
    expect(await rejectionOf(offline.invitations.acceptInvitation(foreign))).toEqual(new Error(""));
    expect(readAccountSession()?.organisationId).toBe(offline.account.organisationId);
  });
});

it("describes an invitation by its role and the local date it expires", () => {
  const invitation = {
    id: "i",
    organisationName: "Grace Team",
    role: "operator",
    expiresAt: "2026-12-31T12:00:00.000Z",
  };
  expect(invitationTerms(invitation, "en-GB")).toBe("Invited as operator · expires 31/12/2026");
});
