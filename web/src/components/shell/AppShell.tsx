import { useLocation } from "@tanstack/react-router";
import { useEffect, useState, type ReactNode } from "react";
import { sweepMediaAtMainStart } from "../../stores/mediaSweep";
import { useAccount } from "../../lib/useAccount";
import { GuestLockPage } from "./GuestLockPage";
import { LockedFeatureDialog } from "./LockedFeatureDialog";
import { isGuestLockedPath } from "./navigation";
import { ProgrammeSync } from "./ProgrammeSync";
import { Sidebar } from "./Sidebar";

// The frame of every operator page. Each page wraps itself in its own shell, so the shell's
// parts start again whenever a page opens (the programme sync joins its run in progress).
// Guided tour, crash-report dialog and automatic update dialog mount here as they arrive. The
// schedule watcher sits at the root instead, so the not-found and error pages do not stop it.
export function AppShell({ children }: { children: ReactNode }) {
  const account = useAccount();
  const locationPath = useLocation({ select: (location) => location.pathname });
  const [lockedLabel, setLockedLabel] = useState<string | null>(null);
  const pageLocked = account.mode === "guest" && isGuestLockedPath(locationPath);
  // Display pages never mount the shell, so its first mount is the main window's start.
  useEffect(() => sweepMediaAtMainStart(), []);

  return (
    <div className="flex h-screen overflow-hidden bg-background text-foreground">
      <ProgrammeSync />
      <Sidebar account={account} onLockedEntry={setLockedLabel} />
      <main className="min-w-0 flex-1 overflow-y-auto">
        {pageLocked ? (
          <GuestLockPage
            rememberedAccount={account.rememberedAccount}
            onUnlock={() => setLockedLabel("This feature")}
          />
        ) : (
          children
        )}
      </main>
      {lockedLabel !== null && (
        <LockedFeatureDialog
          label={lockedLabel}
          account={account}
          onClose={() => setLockedLabel(null)}
        />
      )}
    </div>
  );
}
