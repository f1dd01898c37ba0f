// The programme list: three tabs by status, each ordered by date, then the newest change.
import { useState } from "react";
import { cn } from "../../lib/utils";
import { useProgrammes } from "../../stores/programmeStore";
import { UnfinishedSessionBanner } from "../consoles/UnfinishedSessionBanner";
import { AppShell } from "../shell/AppShell";
import { NewProgrammeMenu } from "./NewProgrammeMenu";
import { ProgrammeCard } from "./ProgrammeCard";
import { programmeTabs, programmesOfTab, type ProgrammeTab } from "./programmeTabs";

export function ProgrammeListPage() {
  const programmes = useProgrammes();
  const [tab, setTab] = useState<ProgrammeTab>("upcoming");
  const shown = programmesOfTab(programmes, tab);

  return (
    <AppShell>
      <div className="mx-auto flex max-w-4xl flex-col gap-6 p-8">
        <UnfinishedSessionBanner />
        <header className="flex flex-wrap items-start justify-between gap-4">
          <div>
            <h1 className="text-3xl font-bold tracking-tight">Programmes</h1>
            <p className="mt-1 text-muted-foreground">Plan and manage timed events.</p>
          </div>
          <NewProgrammeMenu />
        </header>
        <div role="tablist" aria-label="Programmes" className="flex gap-1 border-b">
          {programmeTabs.map((entry) => (
            <button
              key={entry.id}
              type="button"
              role="tab"
              aria-selected={tab === entry.id}
              className={cn(
                "-mb-px border-b-2 px-4 py-2 text-sm font-medium",
                tab === entry.id
                  ? "border-primary text-foreground"
                  : "border-transparent text-muted-foreground hover:text-foreground",
              )}
              onClick={() => setTab(entry.id)}
            >
              {entry.label}
            </button>
          ))}
        </div>
        <div role="tabpanel">
          {shown.length === 0 ? (
            <p className="text-muted-foreground">
              No programmes here yet. Create one to get started.
            </p>
          ) : (
            <ul className="grid gap-3">
              {shown.map((programme) => (
                <ProgrammeCard key={programme.id} programme={programme} />
              ))}
            </ul>
          )}
        </div>
      </div>
    </AppShell>
  );
}
