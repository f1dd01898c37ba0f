// Test support: the stored account session and this window's guest flag.
import type { WorkspaceRole } from "../lib/workspaceRights";

export function storeAccount(organisationId?: string, role?: WorkspaceRole) {
  localStorage.setItem(
    "koravent.account.session.v1",
    JSON.stringify({
      accessToken: "access",
      refreshToken: "refresh",
      expiresAt: 0,
      email: "media@example.org",
      organisationName: "Grace Church",
      ...(organisationId === undefined ? {} : { organisationId }),
      ...(role === undefined ? {} : { role }),
    }),
  );
}

export function setGuest(guest: boolean) {
  if (guest) sessionStorage.setItem("koravent.account.guest-session", "true");
  else sessionStorage.removeItem("koravent.account.guest-session");
}
