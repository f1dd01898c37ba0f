// Places the shell holds for features that arrive with later parts of Koravent. Each answers
// what the shell would see while that feature is absent, so the shell's own rules (guest lock,
// request badge, return banner) are already wired and only their source changes later.
import { useActiveLiveSession } from "../../stores/liveSessionStore";
import { inboxItemCount, useMediaInbox } from "../../stores/mediaInbox";

export type AccountMode = "guest" | "authenticated";

export interface ShellAccount {
  mode: AccountMode;
  rememberedAccount: boolean;
  // Opens the account dialog.
  showSignIn: () => void;
}

const offlineAccount: ShellAccount = {
  mode: "authenticated",
  rememberedAccount: false,
  showSignIn: () => {},
};

// The account gate: until it exists nothing is locked.
export function useShellAccount(): ShellAccount {
  return offlineAccount;
}

// The operator's media inbox: messages plus pending timing and reorder requests.
export function useRequestBadgeCount(): number {
  return inboxItemCount(useMediaInbox());
}

// The programme id of the live programme session, or null when none is live.
export function useLiveProgrammeId(): string | null {
  return useActiveLiveSession()?.programmeId ?? null;
}
