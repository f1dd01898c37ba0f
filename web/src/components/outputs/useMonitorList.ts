// The monitors as a page saw them when it (or a dialog) opened, or at the last rescan.
import { useCallback, useEffect, useState } from "react";
import type { MonitorInfo } from "../../lib/monitors";
import { listMonitors } from "../../stores/timerStore";

// A failed scan logs `failureLog`, empties the list and is reported as `failed`.
export function useMonitorList(failureLog = "[Koravent] Failed to detect displays:") {
  const [monitors, setMonitors] = useState<MonitorInfo[]>([]);
  const [scanning, setScanning] = useState(true);
  const [failed, setFailed] = useState(false);
  const rescan = useCallback(async () => {
    setScanning(true);
    try {
      setMonitors(await listMonitors());
      setFailed(false);
    } catch (failure) {
      console.error(failureLog, failure);
      setMonitors([]);
      setFailed(true);
    } finally {
      setScanning(false);
    }
  }, [failureLog]);
  useEffect(() => void rescan(), [rescan]);
  return { monitors, scanning, failed, rescan };
}
