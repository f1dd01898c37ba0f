import { Link, useLocation } from "@tanstack/react-router";
import { Lock, PanelLeftClose, PanelLeftOpen } from "lucide-react";
import { useState } from "react";
import { cn } from "../../lib/utils";
import { webUiVersion } from "../../lib/version";
import {
  isCurrentEntry,
  isGuestLockedPath,
  navigationEntries,
  type NavigationEntry,
} from "./navigation";
import type { AccountContextValue } from "../../lib/useAccount";
import { useRequestBadgeCount } from "./places";
import { SidebarUpdateCheck } from "../updates/SidebarUpdateCheck";
import { ReturnBanner } from "./ReturnBanner";
import { readSidebarCollapsed, writeSidebarCollapsed } from "./sidebarCollapsed";

interface SidebarProps {
  account: AccountContextValue;
  onLockedEntry: (label: string) => void;
}

const entryClass =
  "flex w-full items-center gap-3 rounded-md px-3 py-2 text-sm font-medium text-sidebar-foreground/80 hover:bg-sidebar-accent hover:text-sidebar-accent-foreground";

export function Sidebar({ account, onLockedEntry }: SidebarProps) {
  const [collapsed, setCollapsed] = useState(readSidebarCollapsed);
  const locationPath = useLocation({ select: (location) => location.pathname });
  const badgeCount = useRequestBadgeCount();

  const toggle = () => {
    const next = !collapsed;
    setCollapsed(next);
    writeSidebarCollapsed(next);
  };
  const toggleLabel = collapsed ? "Expand sidebar" : "Collapse sidebar";

  const renderEntry = (entry: NavigationEntry) => {
    const Icon = entry.icon;
    const label = collapsed ? (
      <span className="sr-only">{entry.label}</span>
    ) : (
      <span>{entry.label}</span>
    );
    if (account.mode === "guest" && isGuestLockedPath(entry.path)) {
      const who = account.rememberedAccount ? "Return to your account" : "Sign in";
      return (
        <button
          type="button"
          title={`${who} to use ${entry.label}`}
          onClick={() => onLockedEntry(entry.label)}
          className={cn(entryClass, "text-sidebar-foreground/50")}
        >
          <Icon aria-hidden className="size-5 shrink-0" />
          {label}
          <Lock aria-hidden className={cn("size-3.5 shrink-0", collapsed ? "-ml-2" : "ml-auto")} />
        </button>
      );
    }
    const current = isCurrentEntry(entry.path, locationPath);
    const badge = entry.path === "/collaboration" && badgeCount > 0 ? badgeCount : null;
    return (
      <Link
        to={entry.path}
        data-tour={entry.tourTarget}
        aria-current={current ? "page" : undefined}
        title={collapsed ? entry.label : undefined}
        className={cn(
          entryClass,
          current &&
            "bg-sidebar-primary text-sidebar-primary-foreground hover:bg-sidebar-primary hover:text-sidebar-primary-foreground",
        )}
      >
        <Icon aria-hidden className="size-5 shrink-0" />
        {label}
        {badge !== null && (
          <span className="ml-auto rounded-full bg-timer-amber px-1.5 text-xs font-semibold text-black">
            {badge}
          </span>
        )}
      </Link>
    );
  };

  return (
    <aside
      data-collapsed={collapsed}
      className={cn(
        "flex h-full shrink-0 flex-col border-r border-sidebar-border bg-sidebar text-sidebar-foreground transition-[width]",
        collapsed ? "w-[4.75rem]" : "w-[13.5rem]",
      )}
    >
      <div className={cn("flex items-center gap-2 p-4", collapsed && "flex-col")}>
        <img src="/koravent-logo.svg" alt="Koravent" className="size-8 shrink-0" />
        {!collapsed && (
          <span className="text-lg font-bold tracking-tight">
            Kora<span className="text-sidebar-primary">vent</span>
          </span>
        )}
        <button
          type="button"
          title={toggleLabel}
          aria-label={toggleLabel}
          onClick={toggle}
          className={cn("rounded-md p-1.5 hover:bg-sidebar-accent", !collapsed && "ml-auto")}
        >
          {collapsed ? (
            <PanelLeftOpen aria-hidden className="size-5" />
          ) : (
            <PanelLeftClose aria-hidden className="size-5" />
          )}
        </button>
      </div>
      <nav aria-label="Main" className="flex-1 overflow-y-auto px-3">
        <ul className="flex flex-col gap-1">
          {navigationEntries.map((entry) => (
            <li key={entry.path}>{renderEntry(entry)}</li>
          ))}
        </ul>
      </nav>
      {!collapsed && <ReturnBanner />}
      <SidebarUpdateCheck collapsed={collapsed} />
      <p className="px-4 pb-4 font-mono text-xs text-sidebar-foreground/60">
        {collapsed ? `v${webUiVersion}` : `Koravent ${webUiVersion}`}
      </p>
    </aside>
  );
}
