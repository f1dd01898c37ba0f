// Test support: the stored account session and this window's guest flag, written the way the
// program writes them, so every reader subscribed to the session hears of it.
import { createElement, type ReactNode } from "react";
import { AccountContext, outsideGate, type AccountMode } from "../components/account/useAccount";
import { setGuestSession } from "../lib/guestSession";
import type { WorkspaceRole } from "../lib/workspaceRoles";
import type * as AccountClient from "../stores/accountClient";
import { readAccountSession, writeAccountSession } from "../stores/accountSession";

export function storeAccount(organisationId?: string, role?: WorkspaceRole) {
  writeAccountSession({
    accessToken: "access",
    refreshToken: "refresh",
    expiresAt: 0,
    email: "media@example.org",
    organisationName: "Grace Church",
    ...(organisationId === undefined ? {} : { organisationId }),
    ...(role === undefined ? {} : { role }),
  });
}

export const setGuest = (guest: boolean) => setGuestSession(guest);

// Renders its children under a gate that reports the given mode.
export function accountModeWrapper(mode: AccountMode) {
  return ({ children }: { children: ReactNode }) =>
    createElement(AccountContext.Provider, { value: { ...outsideGate, mode } }, children);
}

// An account client whose service confirms whatever session is stored, for tests of what the
// gate's mode changes (the gate's start itself is tested against the real service). Use as
// vi.mock(".../stores/accountClient", async (importOriginal) =>
//   (await import(".../test/account")).confirmingAccountClient(await importOriginal()));
export function confirmingAccountClient(original: typeof AccountClient): typeof AccountClient {
  return {
    ...original,
    isAuthConfigured: () => true,
    getValidSession: async () => readAccountSession(),
  };
}
