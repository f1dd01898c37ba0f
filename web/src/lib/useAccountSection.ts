// The settings page's account section: the account's memberships, loaded while the window is
// not a guest, renaming the active workspace and switching to another one.
import { useCallback, useEffect, useState } from "react";
import {
  listOrganisations,
  renameWorkspace,
  switchOrganisation,
  type OrganisationMembership,
} from "../stores/accountClient";
import type { AccountSession } from "../stores/accountSession";
import { accountSectionView } from "./accountSectionView";
import { cloudFailureText, shownFailure } from "./failureText";
import type { AccountMode } from "./useAccount";

export function useAccountSection(session: AccountSession | null, mode: AccountMode) {
  const [memberships, setMemberships] = useState<OrganisationMembership[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [loads, setLoads] = useState(0);
  const email = session?.email;

  useEffect(() => {
    if (mode === "guest" || email === undefined) return;
    let current = true;
    // Without an answer the list stays as it was; the picker is only a convenience.
    listOrganisations().then(
      (rows) => {
        if (current) setMemberships(rows);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [mode, email, loads]);

  const rename = useCallback(async (name: string) => {
    setError(null);
    try {
      await renameWorkspace(name);
      setLoads((count) => count + 1);
    } catch (failure) {
      setError(shownFailure(failure, "Could not rename workspace."));
    }
  }, []);

  // The page loads again in the chosen workspace, so everything on it follows.
  const chooseOrganisation = useCallback(
    async (organisationId: string) => {
      const membership = memberships.find((row) => row.organisationId === organisationId);
      if (membership === undefined) return;
      setError(null);
      try {
        await switchOrganisation(membership);
        window.location.reload();
      } catch (failure) {
        setError(cloudFailureText(failure));
      }
    },
    [memberships],
  );

  return {
    view: accountSectionView(session, mode, memberships),
    error,
    rename,
    chooseOrganisation,
  };
}
