// The monitors as a page saw them when it (or a dialog) opened, or at the last rescan.
import { useCallback, useEffect, useState } from "react";
import type { MonitorInfo } from "../../lib/monitors";
import { listMonitors } from "../../stores/timerStore";

export function useMonitorList() {
  const [monitors, setMonitors] = useState<MonitorInfo[]>([]);
  const [scanning, setScanning] = useState(true);
  const rescan = useCallback(async () => {
    setScanning(true);
    try {
      setMonitors(await listMonitors());
    } catch (failure) {
      console.error("[Koravent] Failed to detect displays:", failure);
      setMonitors([]);
    } finally {
      setScanning(false);
    }
  }, []);
  useEffect(() => void rescan(), [rescan]);
  return { monitors, scanning, rescan };
}
