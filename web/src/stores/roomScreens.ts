// Which stage screen shows a room timer: the output whose source is the room, chosen by its
// monitor. Choosing a monitor reuses the output that holds it, or makes one for it.
import { failureText } from "../lib/failureText";
import type { MonitorInfo } from "../lib/monitors";
import { outputService } from "../lib/outputService";
import { outputStore, type Output } from "./outputsStore";

export const showsRoom = (output: Output, roomId: string): boolean =>
  output.source.kind === "room" && output.source.roomId === roomId;

export const roomOutput = (outputs: readonly Output[], roomId: string): Output | undefined =>
  outputs.find((output) => showsRoom(output, roomId));

const atOrigin = (monitor: MonitorInfo) => monitor.x === 0 && monitor.y === 0;

export const roomMonitorLabel = (monitor: MonitorInfo): string =>
  `${monitor.name} · ${monitor.width}×${monitor.height}${atOrigin(monitor) ? " · this computer" : ""}`;

const newOutputName = (monitor: MonitorInfo | undefined): string => {
  if (monitor === undefined) return "Connected Display";
  if (atOrigin(monitor)) return "Main Display";
  return monitor.name || "Connected Display";
};

// The room's screen: null returns every output showing it to the main timer; a monitor id makes
// that monitor's output (taken or made) show the room, and any other output shows the main timer.
export function assignRoomScreen(
  roomId: string,
  monitorId: string | null,
  outputs: readonly Output[],
  monitors: readonly MonitorInfo[],
): void {
  if (monitorId === null) {
    outputStore.assignRoomToOutput(roomId, null);
    return;
  }
  const held = outputs.find((output) => output.monitorId === monitorId);
  const monitor = monitors.find((listed) => listed.id === monitorId);
  const outputId = held?.id ?? outputStore.addPhysicalOutput(monitorId, newOutputName(monitor));
  if (outputId !== null) outputStore.assignRoomToOutput(roomId, outputId);
}

export type RoomScreenWarning = "no-displays" | "disconnected" | null;

export function roomScreenWarning(
  output: Output | undefined,
  monitors: readonly MonitorInfo[],
): RoomScreenWarning {
  if (monitors.length === 0) return "no-displays";
  const monitorId = output?.monitorId ?? null;
  if (monitorId !== null && !monitors.some((monitor) => monitor.id === monitorId)) {
    return "disconnected";
  }
  return null;
}

// Shows the identify card on the room's output and opens its window; the failure text when the
// window cannot open (its monitor is gone), else null.
export async function identifyRoomScreen(output: Output): Promise<string | null> {
  outputStore.identify(output.id);
  try {
    await outputService.openOutput(output);
    return null;
  } catch (refusal) {
    return failureText(refusal, String(refusal));
  }
}
