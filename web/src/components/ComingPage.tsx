import type { ReactNode } from "react";
import { AppShell } from "./shell/AppShell";

// Holds the place of an operator page that arrives in a later version, inside the shell; the
// parts of it that have arrived already show below the line.
export function ComingPage({ heading, children }: { heading: string; children?: ReactNode }) {
  return (
    <AppShell>
      <div className="mx-auto max-w-3xl p-8">
        <h1 className="text-3xl font-bold tracking-tight">{heading}</h1>
        <p className="mt-3 text-muted-foreground">
          This page arrives in a coming version of Koravent.
        </p>
        {children !== undefined && <div className="mt-8 space-y-6">{children}</div>}
      </div>
    </AppShell>
  );
}
