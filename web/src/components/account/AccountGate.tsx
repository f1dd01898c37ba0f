// The account gate around the room bridges and the page of every window: it tells them the
// account mode, offers the account dialog and, in the desktop's main window while signed in,
// keeps the window's part in its room.
import { useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import type { AccountGate as Gate } from "../../lib/accountGate";
import type { AccountTab } from "../../lib/accountDialog";
import { currentWindowLabel } from "../../lib/host";
import { createWindowAccountGate } from "../../lib/windowAccountGate";
import { isAccountMainWindow } from "../../stores/accountWindow";
import { getValidSession, isAuthConfigured } from "../../stores/accountClient";
import { readAccountSession, useAccountSession } from "../../stores/accountSession";
import { CollaborationBridge } from "../collaboration/CollaborationBridge";
import { RoomLinkSender } from "../rooms/RoomLinkSender";
import { AccountDialog } from "./AccountDialog";
import { AccountContext, type AccountContextValue } from "../../lib/useAccount";

const createWindowGate = (): Gate =>
  createWindowAccountGate({ isAuthConfigured, getValidSession }, isAccountMainWindow());

export function AccountGate({ children }: { children: ReactNode }) {
  const [gate] = useState(createWindowGate);
  useEffect(() => gate.start(), [gate]);
  const mode = useSyncExternalStore(gate.subscribe, gate.getMode, gate.getMode);
  const rememberedAccount = useAccountSession() !== null;
  const [dialogTab, setDialogTab] = useState<AccountTab | null>(null);

  const account = useMemo<AccountContextValue>(
    () => ({
      mode,
      rememberedAccount,
      showSignIn: () => setDialogTab(readAccountSession() === null ? "sign-up" : "sign-in"),
      switchToGuest: gate.switchToGuest,
      signOut: gate.signOut,
    }),
    [gate, mode, rememberedAccount],
  );

  return (
    <AccountContext.Provider value={account}>
      {mode === "authenticated" && currentWindowLabel() === "main" && <MainWindowRoomSenders />}
      {children}
      {dialogTab !== null && (
        <AccountDialog gate={gate} tab={dialogTab} onClose={() => setDialogTab(null)} />
      )}
    </AccountContext.Provider>
  );
}

// The desktop's main window takes part in its room and sends the room timers' display links
// while signed in. Here, not in the page's shell, so the connections outlive a change of page.
function MainWindowRoomSenders() {
  return (
    <>
      <CollaborationBridge />
      <RoomLinkSender />
    </>
  );
}
