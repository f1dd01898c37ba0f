// Opening and closing the stage display from a console: the built-in output, on its assigned
// monitor when that monitor is connected, else where an unassigned output goes.
import { useCallback, useEffect, useState } from "react";
import { outputService } from "../../lib/outputService";
import { isDesktopHost } from "../../lib/host";
import {
  ensureOutputsStarted,
  getOutputsState,
  outputStore,
  STAGE_DISPLAY_ID,
  type Output,
} from "../../stores/outputsStore";
import { listMonitors } from "../../stores/timerStore";

function stageDisplayOutput(): Output | undefined {
  ensureOutputsStarted();
  return getOutputsState().outputs.find((output) => output.id === STAGE_DISPLAY_ID);
}

// A monitor that is assigned but not connected is dropped here, so a console can always open
// the stage display somewhere.
async function connectedOrNone(monitorId: string | null): Promise<string | null> {
  if (monitorId === null) return null;
  const monitors = await listMonitors().catch(() => []);
  return monitors.some((monitor) => monitor.id === monitorId) ? monitorId : null;
}

export async function openStageDisplay(): Promise<void> {
  const output = stageDisplayOutput();
  if (output === undefined) return;
  // A browser opens its window only straight from the click, before any wait.
  if (!isDesktopHost()) return outputService.openOutput({ ...output, monitorId: null });
  const monitorId = await connectedOrNone(output.monitorId);
  await outputService.openOutput({ ...output, monitorId });
}

export function closeStageDisplay(): void {
  const output = stageDisplayOutput();
  if (output !== undefined) void outputService.closeOutput(output).catch(() => undefined);
}

// A console times on the main timer, so its stage display shows that timer even when a room
// timer was put on it earlier.
export function showMainTimerOnStage(): void {
  const output = stageDisplayOutput();
  if (output !== undefined && output.source.kind !== "main")
    outputStore.assignSource(STAGE_DISPLAY_ID, { kind: "main" });
}

// Called by each console page once, when it opens.
export function useMainTimerOnStage(): void {
  useEffect(showMainTimerOnStage, []);
}

// Opens the stage display; a refusal is kept as the text the page shows.
export function useOpenStageDisplay() {
  const [error, setError] = useState<string | null>(null);
  const open = useCallback(() => {
    setError(null);
    openStageDisplay().catch((refusal: unknown) => setError(String(refusal)));
  }, []);
  return { open, error };
}
