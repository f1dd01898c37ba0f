// The computer's monitors as pages see them, and which monitor an output window goes to.

export interface MonitorInfo {
  // "monitor-<x>-<y>" of the physical position: stable while the layout stays.
  id: string;
  name: string;
  // Physical pixels.
  width: number;
  height: number;
  scaleFactor: number;
  x: number;
  y: number;
  primary: boolean;
}

// A monitor as the desktop host's "window:available_monitors" reports it (physical pixels,
// origins moved so the primary monitor is at 0, 0).
export interface HostMonitor {
  name: string;
  scaleFactor: number;
  position: { x: number; y: number };
  size: { width: number; height: number };
  primary: boolean;
}

export const monitorId = (x: number, y: number): string => `monitor-${x}-${y}`;

export const missingMonitorText = (id: string): string =>
  `Assigned monitor is not currently available: ${id}`;

// Names follow the place in the host's list, so the same layout always reads the same.
export function toMonitorInfo(monitor: HostMonitor, place: number): MonitorInfo {
  const x = Math.round(monitor.position.x);
  const y = Math.round(monitor.position.y);
  const atOrigin = x === 0 && y === 0;
  return {
    id: monitorId(x, y),
    name: atOrigin ? "Main Display" : `External Display ${place}`,
    width: Math.round(monitor.size.width),
    height: Math.round(monitor.size.height),
    scaleFactor: monitor.scaleFactor > 0 ? monitor.scaleFactor : 1,
    x,
    y,
    primary: atOrigin,
  };
}

export type TargetChoice = { ok: true; target: MonitorInfo | null } | { ok: false; error: string };

// The assigned monitor; without one, the first monitor away from the origin (a stage screen
// beside the operator's), else the one at the origin, else the first, else none.
export function targetMonitor(
  monitors: readonly MonitorInfo[],
  assignedId: string | null | undefined,
): TargetChoice {
  const primary = monitors.find((monitor) => monitor.x === 0 && monitor.y === 0);
  const other = monitors.find((monitor) => monitor !== primary);
  if (assignedId) {
    const assigned = monitors.find((monitor) => monitor.id === assignedId);
    if (assigned === undefined) return { ok: false, error: missingMonitorText(assignedId) };
    return { ok: true, target: assigned };
  }
  return { ok: true, target: other ?? primary ?? monitors[0] ?? null };
}

export interface WindowGeometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

// Logical units: physical pixels divided by the monitor's scale factor.
export function windowGeometry(target: MonitorInfo | null): WindowGeometry {
  if (target === null) return { x: 0, y: 0, width: 1280, height: 720 };
  const scale = target.scaleFactor;
  return {
    x: Math.round(target.x / scale),
    y: Math.round(target.y / scale),
    width: Math.round(target.width / scale),
    height: Math.round(target.height / scale),
  };
}

// The line the Output Manager shows under a monitor's name.
export const monitorSizeText = (monitor: MonitorInfo): string =>
  `${monitor.width} × ${monitor.height}`;
