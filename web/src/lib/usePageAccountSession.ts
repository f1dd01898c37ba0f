// The settings page's copy of the account session: read when the page opens and on every
// account change, and replaced by a verified one while the account is signed in.
import { useEffect, useState } from "react";
import { getValidSession } from "../stores/accountClient";
import {
  ACCOUNT_CHANGED_EVENT,
  readAccountSession,
  type AccountSession,
} from "../stores/accountSession";
import type { AccountMode } from "./useAccount";

export function usePageAccountSession(mode: AccountMode): AccountSession | null {
  const [session, setSession] = useState(readAccountSession);

  useEffect(() => {
    const reread = () => setSession(readAccountSession());
    window.addEventListener(ACCOUNT_CHANGED_EVENT, reread);
    return () => window.removeEventListener(ACCOUNT_CHANGED_EVENT, reread);
  }, []);

  useEffect(() => {
    if (mode !== "authenticated") return;
    let current = true;
    // A failed check leaves the stored copy; the gate deals with a session that is gone.
    getValidSession().then(
      (valid) => {
        if (current && valid !== null) setSession(valid);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [mode]);

  return session;
}
