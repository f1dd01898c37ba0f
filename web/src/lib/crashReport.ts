// The diagnostic report the desktop host keeps after an unclean end or a native failure. It
// stays on disk until the operator deletes it, so every page asks for it again.
import { useCallback, useEffect, useState } from "react";
import { invoke, isDesktopHost } from "./host";

export interface CrashReport {
  id: string;
  occurredAtMs: number;
  appVersion: string;
  operatingSystem: string;
  summary: string;
  technicalDetail: string;
}

// Null when there is none, in a plain browser, or when the host cannot say.
export async function readPendingCrashReport(): Promise<CrashReport | null> {
  if (!isDesktopHost()) return null;
  try {
    return (await invoke<CrashReport | null>("get_pending_crash_report")) ?? null;
  } catch {
    return null;
  }
}

// Not awaited by the dialog and never reported: the dialog closes either way.
export function deletePendingCrashReport(): void {
  invoke("delete_pending_crash_report").catch(() => {});
}

export interface PendingCrashReport {
  // Until the host has answered, other dialogs wait: the report comes first.
  settled: boolean;
  report: CrashReport | null;
  // Deletes the report and closes the dialog.
  discard(): void;
}

export function usePendingCrashReport(): PendingCrashReport {
  const [settled, setSettled] = useState(() => !isDesktopHost());
  const [report, setReport] = useState<CrashReport | null>(null);
  useEffect(() => {
    let mounted = true;
    void readPendingCrashReport().then((found) => {
      if (!mounted) return;
      setReport(found);
      setSettled(true);
    });
    return () => {
      mounted = false;
    };
  }, []);
  const discard = useCallback(() => {
    deletePendingCrashReport();
    setReport(null);
  }, []);
  return { settled, report, discard };
}
