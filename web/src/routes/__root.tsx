import "@fontsource/barlow/400.css";
import "@fontsource/barlow/500.css";
import "@fontsource/barlow/600.css";
import "@fontsource/barlow/700.css";
import "@fontsource/jetbrains-mono/500.css";
import "@fontsource/jetbrains-mono/600.css";
import "@fontsource/jetbrains-mono/700.css";
import "../styles/app.css";

import { QueryClientProvider } from "@tanstack/react-query";
import {
  HeadContent,
  Outlet,
  createRootRouteWithContext,
  useLocation,
} from "@tanstack/react-router";
import { useEffect } from "react";
import { AccountGate } from "../components/account/AccountGate";
import { ErrorPage } from "../components/ErrorPage";
import { NotFoundPage } from "../components/NotFoundPage";
import { QuitGuard } from "../components/shell/QuitGuard";
import { ScheduleWatcher } from "../components/shell/ScheduleWatcher";
import { UnsavedChangesGuard } from "../components/shell/UnsavedChangesGuard";
import { isDisplayPath } from "../lib/displayPaths";
import { watchTheme } from "../lib/theme";
import type { RouterContext } from "../router";
import { migrateStorage } from "../stores/migration";
// Loading the settings store hands the operator's warning thresholds to the timer in every
// window; it reads nothing until a timer is set, so migration still runs first.
import "../stores/settingsStore";

export const Route = createRootRouteWithContext<RouterContext>()({
  component: Root,
  notFoundComponent: NotFoundPage,
  errorComponent: ErrorPage,
});

// Every window runs this root, display windows included.
function Root() {
  // Before anything below reads a stored key; it returns at once after the first full run.
  migrateStorage();
  const { queryClient } = Route.useRouteContext();
  return (
    <QueryClientProvider client={queryClient}>
      <HeadContent />
      <ThemeWatcher />
      <QuitGuard />
      <UnsavedChangesGuard />
      <OperatorScheduleWatcher />
      <AccountGate>
        <Outlet />
      </AccountGate>
    </QueryClientProvider>
  );
}

// Outside the page, so it keeps watching while the not-found or error page shows. Display
// windows run the same root but never start or stop programmes.
function OperatorScheduleWatcher() {
  const pathname = useLocation({ select: (location) => location.pathname });
  return isDisplayPath(pathname) ? null : <ScheduleWatcher />;
}

// A sibling before the page, so the look is applied before the page's own effects read it.
function ThemeWatcher() {
  useEffect(() => watchTheme(), []);
  return null;
}
