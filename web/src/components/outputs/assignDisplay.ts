// Giving an output a monitor: both windows that show on it now close first (awaited), so no
// stage screen is left showing the output that lost its monitor.
import { outputService } from "../../lib/outputService";
import { outputStore, type Output } from "../../stores/outputsStore";

export async function assignDisplay(
  output: Output,
  monitorId: string,
  holder: Output | undefined,
): Promise<void> {
  const closing = [output, ...(holder ? [holder] : [])].map((shown) =>
    outputService.closeOutput(shown).catch(() => undefined),
  );
  await Promise.all(closing);
  outputStore.assignMonitor(output.id, monitorId);
}
