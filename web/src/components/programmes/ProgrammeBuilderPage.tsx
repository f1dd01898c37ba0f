// The programme builder: not found, read only for a shared programme this role may not edit,
// otherwise the editing view.
import { Link } from "@tanstack/react-router";
import { Info } from "lucide-react";
import { canEditProgramme } from "../../lib/workspaceRights";
import { programmeTotalSeconds, useProgramme, type Programme } from "../../stores/programmeStore";
import { AppShell } from "../shell/AppShell";
import { ProgrammeFigures } from "./ProgrammeFigures";
import { ProgrammeFootActions } from "./ProgrammeFootActions";
import { ProgrammeHeader } from "./ProgrammeHeader";
import { ProgrammeItems } from "./ProgrammeItems";
import { ReadOnlyProgramme } from "./ReadOnlyProgramme";
import { useProgrammeForm } from "./useProgrammeForm";

export function ProgrammeBuilderPage({ programmeId }: { programmeId: string }) {
  const programme = useProgramme(programmeId);
  let content;
  if (programme === undefined) content = <ProgrammeNotFound />;
  else if (programme.syncOrganisationId !== undefined && !canEditProgramme(programme)) {
    content = <ReadOnlyProgramme programme={programme} />;
  } else content = <ProgrammeEditor key={programme.id} programme={programme} />;
  return <AppShell>{content}</AppShell>;
}

function ProgrammeNotFound() {
  return (
    <div className="mx-auto max-w-3xl p-8">
      <h1 className="text-3xl font-bold tracking-tight">Programme not found</h1>
      <p className="mt-2 text-muted-foreground">It may have been deleted on this device.</p>
      <Link to="/programmes" className="mt-4 inline-block font-medium text-primary hover:underline">
        Back to Programmes
      </Link>
    </div>
  );
}

function ProgrammeEditor({ programme }: { programme: Programme }) {
  const form = useProgrammeForm(programme);
  return (
    <div className="mx-auto flex max-w-5xl flex-col gap-6 p-8">
      <ProgrammeHeader form={form} />
      <ProgrammeFigures
        itemCount={programme.items.length}
        totalSeconds={programmeTotalSeconds(programme)}
        date={form.fields.date}
        startTime={form.fields.startTime}
      />
      <aside className="flex gap-3 rounded-lg border bg-muted/40 p-4 text-sm">
        <Info className="mt-0.5 size-4 shrink-0" aria-hidden />
        <div>
          <p className="font-semibold">Event Pace planning</p>
          <p className="text-muted-foreground">
            Protected items are never changed. Flexible items may be shortened by up to 25%.
            Optional items may be shortened or skipped—but only after the operator reviews and
            approves a live recovery plan.
          </p>
        </div>
      </aside>
      <ProgrammeItems programme={programme} startTime={form.fields.startTime} />
      <ProgrammeFootActions programme={programme} form={form} />
    </div>
  );
}


