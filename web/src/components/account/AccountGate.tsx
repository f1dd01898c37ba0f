// The account gate around the room bridges and the page of every window: it tells them the
// account mode, offers the account dialog and, in the desktop's main window while signed in,
// keeps the window's part in its room.
import {
  lazy,
  Suspense,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import type { AccountGate as Gate } from "../../lib/accountGate";
import type { AccountTab } from "../../lib/accountDialog";
import { currentWindowLabel } from "../../lib/host";
import { createWindowAccountGate } from "../../lib/windowAccountGate";
import { isAccountMainWindow } from "../../stores/accountWindow";
import { endServiceSession, getValidSession, isAuthConfigured } from "../../stores/accountClient";
import { readAccountSession, useAccountSession } from "../../stores/accountSession";
import { AccountDialog } from "./AccountDialog";
import { AccountContext, type AccountContextValue } from "../../lib/useAccount";

const MainWindowRoomSenders = lazy(() =>
  import("./MainWindowRoomSenders").then((m) => ({ default: m.MainWindowRoomSenders })),
);

const createWindowGate = (): Gate =>
  createWindowAccountGate(
    { isAuthConfigured, getValidSession, endServiceSession },
    isAccountMainWindow(),
  );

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
      {mode === "authenticated" && currentWindowLabel() === "main" && (
        <Suspense fallback={null}>
          <MainWindowRoomSenders />
        </Suspense>
      )}
      {children}
      {dialogTab !== null && (
        <AccountDialog gate={gate} tab={dialogTab} onClose={() => setDialogTab(null)} />
      )}
    </AccountContext.Provider>
  );
}
