// The frame the home, programme and template pages share: the shell, one centred column, and a
// header with the page's title, a line under it and the page's main action beside them.
import type { ReactNode } from "react";
import { cn } from "../../lib/utils";
import { UnfinishedSessionBanner } from "../consoles/UnfinishedSessionBanner";
import { AppShell } from "./AppShell";

interface PageFrameProps {
  // A small line over the title.
  eyebrow?: string;
  title: string;
  subtitle: string;
  action?: ReactNode;
  children: ReactNode;
  // The operator's way back to a live session, above the header.
  sessionBanner?: boolean;
  // The home page's larger title.
  large?: boolean;
}

export function PageFrame({
  eyebrow,
  title,
  subtitle,
  action,
  children,
  sessionBanner = false,
  large = false,
}: PageFrameProps) {
  return (
    <AppShell>
      <div className="mx-auto flex max-w-4xl flex-col gap-6 p-8">
        {sessionBanner && <UnfinishedSessionBanner />}
        <header className="flex flex-wrap items-start justify-between gap-4">
          <div>
            {eyebrow !== undefined && (
              <p className="text-xs font-semibold uppercase tracking-wide text-primary">
                {eyebrow}
              </p>
            )}
            <h1 className={cn("font-bold tracking-tight", large ? "text-4xl" : "text-3xl")}>
              {title}
            </h1>
            <p className={cn("mt-1", large && "text-lg", "text-muted-foreground")}>{subtitle}</p>
          </div>
          {action}
        </header>
        {children}
      </div>
    </AppShell>
  );
}
