// What a page knows of the account: the gate's mode, whether an account is remembered on this
// computer, and the gate's three operations.
import { createContext, useContext } from "react";
import type { AccountMode } from "../../lib/accountGate";

export type { AccountMode } from "../../lib/accountGate";

export interface AccountContextValue {
  mode: AccountMode;
  rememberedAccount: boolean;
  // Opens the account dialog.
  showSignIn: () => void;
  switchToGuest: () => void;
  signOut: () => void;
}

const doNothing = () => {};

// Outside a gate a window is a guest with nothing remembered.
export const outsideGate: AccountContextValue = {
  mode: "guest",
  rememberedAccount: false,
  showSignIn: doNothing,
  switchToGuest: doNothing,
  signOut: doNothing,
};

export const AccountContext = createContext<AccountContextValue>(outsideGate);

export function useAccount(): AccountContextValue {
  return useContext(AccountContext);
}
