import {
  Activity,
  ChartColumn,
  DoorOpen,
  Files,
  House,
  LifeBuoy,
  ListOrdered,
  MonitorPlay,
  Settings,
  Timer,
  Trophy,
  Users,
  type LucideIcon,
} from "lucide-react";

export interface NavigationEntry {
  label: string;
  path: string;
  // What the guided tour highlights, written on the entry as its data-tour attribute.
  tourTarget: string;
  icon: LucideIcon;
}

function entry(label: string, path: string, icon: LucideIcon): NavigationEntry {
  return { label, path, tourTarget: path === "/" ? "home" : path.slice(1), icon };
}

export const navigationEntries: readonly NavigationEntry[] = [
  entry("Home", "/", House),
  entry("Quick Timer", "/quick-timer", Timer),
  entry("Rooms", "/rooms", DoorOpen),
  entry("Quiz", "/quiz", Trophy),
  entry("Programmes", "/programmes", ListOrdered),
  entry("Templates", "/templates", Files),
  entry("Collaboration", "/collaboration", Users),
  entry("Outputs", "/outputs", MonitorPlay),
  entry("Activity", "/activity", Activity),
  entry("Reports", "/reports", ChartColumn),
  entry("Help & FAQ", "/help", LifeBuoy),
  entry("Settings", "/settings", Settings),
];

// "/" is current only on itself; every other entry also covers the pages under it.
export function isCurrentEntry(entryPath: string, locationPath: string): boolean {
  if (locationPath === entryPath) return true;
  return entryPath !== "/" && locationPath.startsWith(`${entryPath}/`);
}

const guestLockedPaths = ["/collaboration"];

export function isGuestLockedPath(locationPath: string): boolean {
  return guestLockedPaths.some((path) => isCurrentEntry(path, locationPath));
}
