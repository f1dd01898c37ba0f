// The programme list: three tabs by status, each ordered by date, then the newest change.
import { useState } from "react";
import { cn } from "../../lib/utils";
import { useProgrammes } from "../../stores/programmeStore";
import { PageFrame } from "../shell/PageFrame";
import { NewProgrammeMenu } from "./NewProgrammeMenu";
import { ProgrammeCard } from "./ProgrammeCard";
import { programmeTabs, programmesOfTab, type ProgrammeTab } from "./programmeTabs";

export function ProgrammeListPage() {
  const programmes = useProgrammes();
  const [tab, setTab] = useState<ProgrammeTab>("upcoming");
  const shown = programmesOfTab(programmes, tab);

  return (
    <PageFrame
      title="Programmes"
      subtitle="Plan and manage timed events."
      action={<NewProgrammeMenu />}
      sessionBanner
    >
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
    </PageFrame>
  );
}
