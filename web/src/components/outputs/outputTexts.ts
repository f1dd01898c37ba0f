// Texts of the Output Manager that depend on numbers and monitors.
import type { MonitorInfo } from "../../lib/monitors";
import type { Output } from "../../stores/outputsStore";

export function repairNoticeText(repairs: number): string {
  const one = repairs === 1;
  return (
    `Koravent recovered ${repairs} duplicate display assignment${one ? "" : "s"}. The extra card` +
    `${one ? " was" : "s were"} kept, turned off and unassigned so no settings were lost.`
  );
}

export type MonitorLine =
  | { kind: "listed"; text: string }
  | { kind: "disconnected"; text: string }
  | { kind: "none"; text: string };

export function monitorLine(output: Output, monitors: readonly MonitorInfo[]): MonitorLine {
  if (output.monitorId === null) return { kind: "none", text: "No display assigned" };
  const monitor = monitors.find((listed) => listed.id === output.monitorId);
  if (monitor === undefined) return { kind: "disconnected", text: "Assigned display disconnected" };
  return {
    kind: "listed",
    text: `${monitor.name} · ${monitor.width} × ${monitor.height}`,
  };
}

export const monitorDetail = (monitor: MonitorInfo): string =>
  `${monitor.width} × ${monitor.height} · ${monitor.primary ? "Main display" : "External display"}`;

// "Open display" waits only for a monitor that is assigned but not connected.
export const canOpenDisplay = (output: Output, monitors: readonly MonitorInfo[]): boolean =>
  output.monitorId === null || monitors.some((monitor) => monitor.id === output.monitorId);
