// The manual update check at the foot of the sidebar: a button, then a dialog with the result
// in every case, and the install when an update was found and nothing is live.
import { RefreshCw } from "lucide-react";
import { useEffect, useState } from "react";
import { checkForUpdates, type UpdateCheckResult } from "../../lib/updater";
import { useUpdateHold } from "../../lib/useUpdateHold";
import { useUpdateInstall } from "../../lib/useUpdateInstall";
import { BUSY_INSTALL_TEXT, sidebarCheckText, sidebarCheckTitle } from "../../lib/updateTexts";
import { cn } from "../../lib/utils";
import { holdAutomaticUpdate } from "../../stores/updatePlaces";
import { Modal } from "../ui/Modal";
import { primaryButton, secondaryButton } from "./buttonStyles";
import { UpdateProgress } from "./UpdateProgress";

const FAILURE_TEXT = "Couldn't install the update. Check your internet connection and try again.";

export function SidebarUpdateCheck({ collapsed }: { collapsed: boolean }) {
  const [checking, setChecking] = useState(false);
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const hold = useUpdateHold();
  const { installing, progress, error, install } = useUpdateInstall(FAILURE_TEXT);

  const check = async () => {
    setChecking(true);
    const found = await checkForUpdates();
    setChecking(false);
    setResult(found);
  };
  const open = result !== null;
  // The automatic dialog would cover this one and its failure line.
  useEffect(() => (open ? holdAutomaticUpdate() : undefined), [open]);
  const label = checking ? "Checking…" : "Check for updates";
  const update = result?.kind === "available" ? result : null;
  const close = () => {
    if (!installing) setResult(null);
  };

  return (
    <>
      <button
        type="button"
        onClick={() => void check()}
        disabled={checking || installing}
        title={collapsed ? label : undefined}
        aria-label={collapsed ? label : undefined}
        className="mx-3 mb-2 flex items-center gap-3 rounded-md px-3 py-2 text-sm text-sidebar-foreground/80 hover:bg-sidebar-accent disabled:opacity-60"
      >
        <RefreshCw aria-hidden className={cn("size-4 shrink-0", checking && "animate-spin")} />
        {!collapsed && <span>{label}</span>}
      </button>
      {result !== null && (
        <Modal title={sidebarCheckTitle(result)} onClose={close}>
          <p className="mt-2 text-sm text-muted-foreground">{sidebarCheckText(result)}</p>
          {installing && <UpdateProgress progress={progress} />}
          {update !== null && hold.manual && (
            <p className="mt-4 text-sm text-amber-600">{BUSY_INSTALL_TEXT}</p>
          )}
          {error !== null && (
            <p role="alert" className="mt-4 text-sm text-destructive">
              {error}
            </p>
          )}
          <div className="mt-6 flex justify-end gap-2">
            <button type="button" onClick={close} disabled={installing} className={secondaryButton}>
              {update === null ? "Close" : "Later"}
            </button>
            {update !== null && (
              <button
                type="button"
                onClick={() => {
                  if (!hold.manual) void install(update.version);
                }}
                disabled={installing || hold.manual}
                className={primaryButton}
              >
                {installing ? "Updating…" : "Install and restart"}
              </button>
            )}
          </div>
        </Modal>
      )}
    </>
  );
}
